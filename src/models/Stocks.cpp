/*
 * Fills a lot of shares from its card and works out its total money flux.
 */
#include "models/Stocks.h"

using namespace assetfields;

ZV_REGISTER(Stocks, "models", 0)
void Stocks::bind(zv::Binder<Stocks>& b) {
    bindAsset(b);
    b.method<&Stocks::setCost>("setCost");
}

void Stocks::init(const zv::Record& card, double count) {
    type_ = text(card, "type");
    key_ = text(card, "key");
    cost_ = num(card, "cost");
    perShare_ = num(card, "moneyflux");
    quantity_ = zv::realToInt32(count);
    highlight_ = true;
    changed();
}

int32_t Stocks::moneyFlux() const {
    // Multiplying as doubles avoids int32 overflow before the conversion: 3 per share on 200
    // shares gives 600.
    return zv::realToInt32(static_cast<double>(perShare_) * static_cast<double>(quantity_));
}
