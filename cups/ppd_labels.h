// The texts a PPD shows people: option names and the label of every item a
// model may offer, written for the print dialog and `lpoptions -l`. These
// are the PPD generator's own; the settings tool lists its items with the
// labels of the settings table.
#pragma once

#include <string_view>

// The label of an option, by parameter (kParamPageSize, ...), or nullptr.
const char* OptionLabel(int nParam);

// The label of item `item` of parameter nParam ("A4 Borderless" for the
// PageSize item "VxA4_B"), or nullptr when the table has none.
const char* ItemLabel(int nParam, std::string_view item);
