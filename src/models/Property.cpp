/*
 * Fills a property from its card and binds its methods by name, on top of those that bindAsset
 * adds for assets in general.
 */
#include "models/Property.h"

using namespace assetfields;

ZV_REGISTER(Property, "models", 0)
void Property::bind(zv::Binder<Property>& b) {
    bindAsset(b);
    b.method<&Property::setMoneyFlux>("setMoneyFlux").method<&Property::units>("units").method<&Property::mortgage>("mortgage")
        .method<&Property::title>("title").method<&Property::statement>("statement");
}

void Property::init(const zv::Record& card, double quantity) {
    type_ = text(card, "type");
    key_ = text(card, "key");
    title_ = text(card, "title");
    statement_ = text(card, "statement");
    cost_ = num(card, "cost");
    downpay_ = num(card, "downpay");
    units_ = num(card, "units");
    moneyFlux_ = num(card, "moneyflux");
    mortgage_ = num(card, "mortgage");
    // The quantity comes from the caller, not from the card.
    quantity_ = zv::realToInt32(quantity);
    highlight_ = true;
    // Called last, so that whatever reacts to the change finds all fields filled in.
    changed();
}
