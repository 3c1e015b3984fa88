// Output, the last step of host normalisation: a checked label is written in
// ASCII, as it stands when it is ASCII, with Punycode and the "xn--" prefix
// otherwise. An "xn--" label is written only when it is exactly the Punycode
// form of its own decoded text, so that no such label is ever rewritten into
// another form.
#pragma once

#include <string>

#include "host/labels.hpp"

namespace ravelin {

// Appends label's output to out; anything but HostError::none fails the host
// (what out then holds is unspecified): an "xn--" label that is not the
// encoder's own form of a text holding non-ASCII is invalid_punycode.
HostError append_label_output(const HostLabel& label, std::string& out);

// The checks of append_label_output on an "xn--" label, for a caller that
// needs no ASCII text: scratch may be written and is left as it was.
HostError check_ace_label(const HostLabel& label, std::string& scratch);

// Appends label's Unicode form, the UTF-8 of its code points (decoded for an
// "xn--" label), to out. Only for a label that append_label_output takes.
void append_label_unicode(const HostLabel& label, std::string& out);

}  // namespace ravelin
