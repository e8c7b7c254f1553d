/*
 * Fills an investment from a space record and a quantity, then calls changed() once the new
 * figures are in place.
 */
#include "models/Investment.h"

using namespace assetfields;

ZV_REGISTER(Investment, "models", 0)
void Investment::bind(zv::Binder<Investment>& b) {
    bindAsset(b);
    b.method<&Investment::title>("title");
}

void Investment::init(const zv::Record& space, double quantity) {
    type_ = text(space, "type");
    key_ = text(space, "key");
    title_ = text(space, "title");
    cost_ = num(space, "cost");
    moneyFlux_ = num(space, "moneyflux");
    quantity_ = zv::realToInt32(quantity);
    highlight_ = false;
    changed();
}
