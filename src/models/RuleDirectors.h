#pragma once
// The directors of the rules, found by their qualified names: a model that requests one does not
// include it, so the models stay below the steps that drive them.
#include <string_view>

#include "zelvane/core/ClassInfo.h"

class RuleDirectors {
public:
    /// The director of that name ("directors::BeginTurn"); null (and a log line) when there is none.
    static const zv::ClassInfo* named(std::string_view qualifiedName);

    /// A director named once at its call site and found on first use: classes register before
    /// main and stay, so only a name that is found is kept (a missing one is looked up and logged
    /// again on every use).
    class Ref {
    public:
        explicit constexpr Ref(std::string_view qualifiedName) : name_(qualifiedName) {}
        const zv::ClassInfo* get() const {
            if (!found_) found_ = named(name_);
            return found_;
        }

    private:
        std::string_view name_;
        mutable const zv::ClassInfo* found_ = nullptr;
    };
};
