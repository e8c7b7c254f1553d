#pragma once
// The directors of the rules, found by their qualified names: a model that requests one does not
// include it, so the models stay below the steps that drive them.
#include <string_view>

#include "zelvane/core/ClassInfo.h"

class RuleDirectors {
public:
    /// The director of that name ("directors::BeginTurn"); null (and a log line) when there is none.
    static const zv::ClassInfo* named(std::string_view qualifiedName);
};
