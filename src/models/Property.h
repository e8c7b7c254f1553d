/*
 * Holds one asset's figures as taken from its card and calls changed() whenever init, a new
 * quantity, a new money flux or the release alters them.
 */
#pragma once
// Real estate, a business or a start-up.
#include "models/IFinancialAsset.h"
#include "zelvane/zvObject.h"

class Property : public zvObject, public IFinancialAsset {
    ZV_CLASS(Property, zvObject)
public:
    // Release counts as a change too, since the asset's figures no longer apply afterwards.
    void onRelease() { changed(); }
    void init(const zv::Record& card, double quantity);
    const std::string& type() const override { return type_; }
    const std::string& key() const override { return key_; }
    int32_t cost() const override { return cost_; }
    int32_t downpay() const override { return downpay_; }
    int32_t quantity() const override { return quantity_; }
    // The stored figure is returned as it is, without multiplying by quantity, unlike in Stocks,
    // where the flux is per share.
    int32_t moneyFlux() const override { return moneyFlux_; }
    bool highlight() const override { return highlight_; }
    void setQuantity(double q) override {
        quantity_ = zv::realToInt32(q);
        changed();
    }
    // The highlight is not one of the asset's figures, so setting it does not call changed().
    void setHighlight(bool h) override { highlight_ = h; }
    void setMoneyFlux(double m) {
        moneyFlux_ = zv::realToInt32(m);
        changed();
    }
    int32_t units() const { return units_; }
    int32_t mortgage() const { return mortgage_; }
    const std::string& title() const { return title_; }
    const std::string& statement() const { return statement_; }

private:
    std::string type_, key_, title_, statement_;
    int32_t cost_ = 0, downpay_ = 0, units_ = 0, moneyFlux_ = 0, mortgage_ = 0, quantity_ = 0;
    bool highlight_ = true;
};
