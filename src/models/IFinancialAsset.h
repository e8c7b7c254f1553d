#pragma once
// An owned asset as the statement, the turn engine and the bots see it.
#include <cstdint>
#include <string>

#include "zelvane/core/ClassInfo.h"
#include "zelvane/core/Value.h"

class zvObject;

class IFinancialAsset {
public:
    virtual ~IFinancialAsset() = default;
    virtual const std::string& type() const = 0;
    virtual const std::string& key() const = 0;
    virtual int32_t cost() const = 0;
    virtual int32_t downpay() const = 0;
    virtual int32_t quantity() const = 0;
    /// Monthly income of the whole asset.
    virtual int32_t moneyFlux() const = 0;
    virtual bool highlight() const = 0;
    virtual void setQuantity(double q) = 0;
    virtual void setHighlight(bool h) = 0;

    /// The asset behind a list entry, or null.
    static IFinancialAsset* of(const zv::Value& v);
    /// Names the present state of every asset's figures: it changes whenever any asset is set up,
    /// changes its quantity or income, or goes. A sum over assets may be kept under it.
    static uint64_t revision();

protected:
    static void changed();
};

namespace assetfields {
/// A number of a card record cut toward zero; missing reads 0.
inline int32_t num(const zv::Record& r, std::string_view k) { return r ? zv::realToInt32(r.get(k).toNumber()) : 0; }
inline std::string text(const zv::Record& r, std::string_view k) {
    const zv::Value v = r ? r.get(k) : zv::Value();
    return v.isText() ? v.text() : std::string();
}
}  // namespace assetfields

/// Publishes the asset accessors by name for every asset class.
namespace assetfields {
template <class C>
void bindAsset(zv::Binder<C>& b) {
    b.template method<&C::type>("type")
        .template method<&C::key>("key")
        .template method<&C::cost>("cost")
        .template method<&C::downpay>("downpay")
        .template method<&C::quantity>("quantity")
        .template method<&C::moneyFlux>("moneyFlux")
        .template method<&C::highlight>("highlight")
        .template method<&C::setQuantity>("setQuantity")
        .template method<&C::setHighlight>("setHighlight")
        .template method<&C::onRelease>("onRelease");
}
}  // namespace assetfields
