#pragma once
// A lot of shares of one company, bought at one price.
#include "models/IFinancialAsset.h"
#include "zelvane/zvObject.h"

class Stocks : public zvObject, public IFinancialAsset {
    ZV_CLASS(Stocks, zvObject)
public:
    /// Built from a share card and a share count (a negative count asks for a sale).
    void onRelease() { changed(); }
    void init(const zv::Record& card, double count);
    const std::string& type() const override { return type_; }
    const std::string& key() const override { return key_; }
    int32_t cost() const override { return cost_; }
    int32_t downpay() const override { return 0; }
    int32_t quantity() const override { return quantity_; }
    int32_t moneyFlux() const override;
    bool highlight() const override { return highlight_; }
    void setQuantity(double q) override {
        quantity_ = zv::realToInt32(q);
        changed();
    }
    void setHighlight(bool h) override { highlight_ = h; }
    void setCost(double c) {
        cost_ = zv::realToInt32(c);
        changed();
    }
    int32_t perShareFlux() const { return perShare_; }

private:
    std::string type_, key_;
    int32_t cost_ = 0, perShare_ = 0, quantity_ = 0;
    bool highlight_ = true;
};
