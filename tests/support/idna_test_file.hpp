// A reader for the UTS #46 conformance file (IdnaTestV2.txt), following the
// rules its header gives: seven columns separated by ';', each trimmed of
// spaces and tabs; a blank value inherits from the column its header names
// (a blank source, which files before 16.0.0's write, is the empty string),
// "" is the empty string, \uXXXX and \x{X...} escape code points, and a
// status is a bracketed list of codes. The transitional columns (6 and 7) are
// read for their shape only: the library has no transitional processing.
//
// The status codes are given in the numbering of Unicode 16.0.0's file, which
// renumbered the validity criteria. A file whose header names an older
// version calls a leading combining mark V5 (now V6) and a code point of a
// status other than valid or deviation V6 (now V7), and, as its revision
// judged the STD3 rules through the statuses disallowed_STD3_valid and
// disallowed_STD3_mapped, gives a STD3 failure that V6 too (now U1). Such a
// V6 is read as U1, V7 or both from the statuses of the toUnicode column's
// code points in the IdnaMappingTable.txt beside the file: a STD3 status is
// U1, except disallowed_STD3_mapped in a label decoded from "xn--", which is
// refused whatever the STD3 rules say (V7); any other status is V7.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ravelin_test {

struct IdnaTestLine {
  std::size_t line_number = 0;
  // UTF-8. A surrogate escape cannot be written in UTF-8: it is given as the
  // three bytes it would take, which are ill-formed, and flagged.
  std::string source;
  bool source_has_surrogate = false;
  std::string to_unicode;
  std::vector<std::string> to_unicode_status;  // codes such as "V7", "X4_2"
  std::string to_ascii_n;
  std::vector<std::string> to_ascii_n_status;
};

// Reads every test line of path into lines. False with a message naming the
// line when the file cannot be opened or a line does not follow the format.
bool read_idna_test_file(const std::string& path, std::vector<IdnaTestLine>& lines,
                         std::string& error);

}  // namespace ravelin_test
