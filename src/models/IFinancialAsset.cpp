#include "models/IFinancialAsset.h"

#include "zelvane/zvObject.h"

IFinancialAsset* IFinancialAsset::of(const zv::Value& v) { return dynamic_cast<IFinancialAsset*>(v.asObject()); }
