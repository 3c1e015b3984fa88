// Output, the last step of host normalisation: a checked label is written in
// ASCII, as it stands when it is ASCII, with Punycode and the "xn--" prefix
// otherwise. An "xn--" label is written only when it is exactly the Punycode
// form of its own decoded text, so that no such label is ever rewritten into
// another form.
#pragma once

#include <string>

#include "host/labels.hpp"

namespace ravelin {

// Appends label's output to out; false fails the host (what out then holds
// is unspecified).
bool append_label_output(const HostLabel& label, std::string& out);

}  // namespace ravelin
