// The usage text of `untag /h`, byte for byte, and what --help and
// --version write.
#pragma once

#include <string>

inline const std::string kVersionLine =
    "untag 1.3a  Free software from the untag developers; no warranty.\n";

inline const std::string kLongOptionsLine = "long options: --help --version --url --len= --del= --clean\n";

inline const std::string kUsage =
    "\n" + kVersionLine +
    "\n"
    "Writes an ascii text file from an html file, stripping tags.\n"
    "\n"
    "Usage: untag [filespec] [options]\n"
    "\n"
    "option:\t/url\tleave remote URL references (HREF=\"http:...)\n"
    "       \t/len=\tmaximum line length for output file\n"
    "       \t/del=\ttable delimiter character (default is ';')\n";
