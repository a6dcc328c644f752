// The usage text of `untag /h`, byte for byte, and what --help and
// --version write.
#pragma once

#include <string>

// This line is written on its own for a version request and is also built into kUsage below, so a
// changed byte here changes the usage text too. It has to stay above kUsage, whose initializer
// reads it, and its closing line end lets the next "\n" there make an empty line.
inline const std::string kVersionLine = "untag 1.3a  Free software from the untag developers; no warranty.\n";

// What --help writes after the usage text.
inline const std::string kLongOptionsLine =
    "long options: --help --version --url --len= --del= --clean --out= --lf --records --no-css --quiet --main "
    "--encoding= --base=\n"
    "       \t/clean\tthe text as a browser shows the page, in ASCII\n"
    "       \t/out=\tfolder for the text files (made when missing)\n"
    "       \t--lf\tLF line ends instead of CR LF\n"
    "       \t--records\tlines of KEY TAB page in, KEY TAB status TAB text out\n"
    "       \t--no-css\t/clean reads no style sheets: hidden text is shown\n"
    "       \t--quiet\tno working... and Created lines; warnings and errors stay\n"
    "       \t--main\t/clean writes only the page's main content\n"
    "       \t--encoding=\t/clean reads every page in this encoding (shift_jis, ...)\n"
    "       \t--base=\t/clean reads linked style sheets from this folder\n"
    "       \t-\tas filespec: standard input to standard output\n"
    "       \t--\tends the options: every later argument is a filespec\n"
    "Quote a wildcard: untag '*.htm'; unquoted, the shell's names are each converted.\n"
    "Text files go beside their pages (a.htm gives a.txt), or into the /out= folder.\n"
    "A whole tree with every core: untag-tree TREE [options] (man untag-tree).\n"
    "Every option, message and exit status: man untag.\n";

// The first + needs kVersionLine to be a std::string, since two literals can't be added; the
// literals after the second + are joined by the compiler into one. "option:" is seven characters
// wide, and the later rows begin with seven spaces, so the tab after either brings the option
// names to the same column.
inline const std::string kUsage = "\n" + kVersionLine +
                                  "\n"
                                  "Writes an ascii text file from an html file, stripping tags.\n"
                                  "\n"
                                  "Usage: untag [filespec] [options]\n"
                                  "\n"
                                  "option:\t/url\tleave remote URL references (HREF=\"http:...)\n"
                                  "       \t/len=\tmaximum line length for output file\n"
                                  "       \t/del=\ttable delimiter character (default is ';')\n";
