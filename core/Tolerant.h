#pragma once

#include "spreadsheet/Error.h"

#include <utility>

namespace core {

// Runs one step of a merge so that a failing spreadsheet call skips that step and the run goes on, as the merges'
// error-tolerant regions require. Only spreadsheet::Error is caught: programming errors still surface. Returns
// false when the step failed.
template <class Step> bool tolerant(Step&& step) {
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const spreadsheet::Error&) {
        return false;
    }
}

} // namespace core
