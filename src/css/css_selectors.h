// Selector lists compiled into tests, as css_selectors.cpp reads them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "css/css_sheet.h"

// Whether a selector of a list can be read: one that is left out matches
// nothing; one that is not valid drops the whole list.
enum class SelectorOutcome : uint8_t { ok, left_out, invalid };

struct CompiledSelector {
    std::vector<SelectorTest> tests;  // right to left; nested lists are in the sheet's tests
    uint32_t specificity = 0;
    SelectorOutcome outcome = SelectorOutcome::ok;
};

// Compiles a selector list as written; false, with nothing of it left in
// the sheet, when it is not a valid list.
bool compile_selector_list(StyleSheet& sheet, std::string_view selectors, std::vector<CompiledSelector>& list);
