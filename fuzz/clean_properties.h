// What every output of the clean mode holds, checked by its fuzz target and
// its tests: printable ASCII (0x20 to 0x7E), TAB, line ends of CR LF, and
// the table delimiter the run was given, whatever byte that is.
#pragma once

#include <cstddef>
#include <string_view>

// nullptr when `output` keeps to the rule, else what breaks it.
inline const char*
clean_output_fault(std::string_view output, unsigned char delimiter)
{
    for (size_t i = 0; i < output.size(); ++i) {
        unsigned char ch = static_cast<unsigned char>(output[i]);
        if (ch == delimiter || ch == '\t' || (ch >= 0x20 && ch <= 0x7E))
            continue;
        if (ch == '\r') {
            if (i + 1 == output.size() || output[i + 1] != '\n')
                return "a CR without its LF";
            continue;
        }
        if (ch == '\n') {
            if (i == 0 || output[i - 1] != '\r')
                return "an LF without its CR";
            continue;
        }
        return "a byte that is not printable ASCII, TAB, CR LF or the delimiter";
    }
    return nullptr;
}
