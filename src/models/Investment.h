/*
 * Holds one investment's figures behind the IFinancialAsset calls; init() fills them, and a new
 * quantity or the release reports through changed().
 */
#pragma once
// A fast-track investment.
#include "models/IFinancialAsset.h"
#include "zelvane/zvObject.h"

class Investment : public zvObject, public IFinancialAsset {
    ZV_CLASS(Investment, zvObject)
public:
    /// Built from a fast-track space record and a quantity.
    void onRelease() { changed(); }
    void init(const zv::Record& space, double quantity);
    const std::string& type() const override { return type_; }
    const std::string& key() const override { return key_; }
    int32_t cost() const override { return cost_; }
    int32_t downpay() const override { return 0; }
    int32_t quantity() const override { return quantity_; }
    int32_t moneyFlux() const override { return moneyFlux_; }
    bool highlight() const override { return highlight_; }
    void setQuantity(double q) override {
        quantity_ = zv::realToInt32(q);
        changed();
    }
    // Player's income sum does not read the highlight, so it is set without changed(), while a new
    // quantity reports itself.
    void setHighlight(bool h) override { highlight_ = h; }
    const std::string& title() const { return title_; }

private:
    std::string type_, key_, title_;
    int32_t cost_ = 0, moneyFlux_ = 0, quantity_ = 0;
    bool highlight_ = false;
};
