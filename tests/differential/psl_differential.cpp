// The differential against libpsl: this library's public suffixes and
// registrable domains beside libpsl's, both reading the same list file, under
// each section choice.
//
// The hosts: every rule of the file with labels prepended (a wildcard's and
// an exception's too, and the bare names they cover), Unicode rules in their
// written form as well as their ASCII one, then the hosts of the folders and
// files given (the benchmark corpus, one host per line; the fuzz seeds, one
// host per file). Each host goes through host_site_into as the R functions
// call it (the URL rules on, Unicode 17.0.0); a host that it rejects, or
// finds to be an IP address or to have an empty label, has no site and is
// counted, not compared. libpsl is given the normalised ASCII form without
// its root dot, since it wants lower-case input and keeps a trailing dot as
// part of the last label.
//
// What is compared, for each section choice:
// - the public suffix and the registrable domain. Under "all" libpsl answers
//   with psl_unregistrable_domain and psl_registrable_domain; under "icann"
//   and "private", which those calls do not take, its suffix is the longest
//   tail of the host that psl_is_public_suffix2 calls public for that type,
//   and the registrable domain that suffix and one label more;
// - whether the suffix comes from a rule or from the implicit one: this
//   library's prevailing rule against psl_is_public_suffix2 on the suffix
//   with PSL_TYPE_NO_STAR_RULE.
// The known difference, which the help explains:
// - wildcard_parent: libpsl takes the name under a wildcard ("kobe.jp" of
//   "*.kobe.jp", "ck" of "*.ck") for a listed suffix of its own. By the
//   list's algorithm a wildcard rule matches only a host with a label more
//   than its name, so such a name, when no rule lists it, is matched by a
//   shorter rule or the implicit one: "kobe.jp" is a registrable domain under
//   "jp", and "ck" is a suffix by the implicit rule only.
// Any other difference is unexplained: it is listed first and fails the run.
//
//   psl_differential PUBLIC_SUFFIX_LIST OUT [CORPUS...]
//
// Without the list file the run is skipped (exit 77).
#include <libpsl.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/normalize.hpp"
#include "psl/site.hpp"
#include "psl/suffix_list.hpp"

using namespace ravelin;

namespace {

constexpr int skipped = 77;
const NormalizeOptions options{false, false, false, UnicodeVersion::v17_0_0, true};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool is_directory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A ".txt" file gives one host per line (the benchmark corpus), any other
// file one host (the fuzz seeds); a folder, what its files give.
void read_corpus(const std::string& path, std::vector<std::string>& hosts) {
  const bool lines = path.size() > 4 && path.compare(path.size() - 4, 4, ".txt") == 0;
  if (!lines && !is_directory(path)) {
    hosts.push_back(read_file(path));
    return;
  }
  if (is_directory(path)) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
      while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') names.push_back(entry->d_name);
      }
      closedir(dir);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      read_corpus(path + "/" + name, hosts);
    }
    return;
  }
  std::istringstream in(read_file(path));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) hosts.push_back(line);
  }
}

std::vector<std::string> hosts_from_rules(const SuffixList& list) {
  std::vector<std::string> hosts;
  std::set<std::string> seen;
  auto add = [&](std::string host) {
    if (seen.insert(host).second) hosts.push_back(std::move(host));
  };
  for (const SuffixRule& rule : list.rules()) {
    std::vector<std::string> names = {std::string(rule.name)};
    const std::size_t skip = rule.kind == SuffixRuleKind::normal ? 0
                             : rule.kind == SuffixRuleKind::wildcard ? 2 : 1;
    const std::string written(rule.text.substr(skip));
    if (written != rule.name) names.push_back(written);
    for (const std::string& name : names) {
      add(name);
      add("a." + name);
      add("b.a." + name);
      if (rule.kind == SuffixRuleKind::wildcard) add("c.b.a." + name);
      if (rule.kind == SuffixRuleKind::exception) add(name.substr(name.find('.') + 1));
    }
  }
  return hosts;
}

struct Answer {
  std::string suffix;
  std::string registrable;  // empty: none
  bool listed = false;      // from a rule, not the implicit one
  bool operator==(const Answer& other) const {
    return suffix == other.suffix && registrable == other.registrable && listed == other.listed;
  }
};

std::string with_one_more_label(const std::string& name, const std::string& suffix) {
  if (suffix.empty() || suffix.size() == name.size()) return {};
  const std::size_t dot = name.rfind('.', name.size() - suffix.size() - 2);
  return name.substr(dot == std::string::npos ? 0 : dot + 1);
}

int psl_type(SectionChoice sections) {
  switch (sections) {
    case SectionChoice::icann: return PSL_TYPE_ICANN;
    case SectionChoice::private_domains: return PSL_TYPE_PRIVATE;
    case SectionChoice::all: break;
  }
  return PSL_TYPE_ANY;
}

Answer libpsl_answer(const psl_ctx_t* psl, const std::string& name, SectionChoice sections) {
  Answer answer;
  if (sections == SectionChoice::all) {
    const char* suffix = psl_unregistrable_domain(psl, name.c_str());
    const char* registrable = psl_registrable_domain(psl, name.c_str());
    answer.suffix = suffix != nullptr ? suffix : "";
    answer.registrable = registrable != nullptr ? registrable : "";
  } else {
    const int type = psl_type(sections);
    for (std::size_t at = 0;;) {
      if (psl_is_public_suffix2(psl, name.c_str() + at, type)) {
        answer.suffix = name.substr(at);
        break;
      }
      const std::size_t dot = name.find('.', at);
      if (dot == std::string::npos) break;
      at = dot + 1;
    }
    answer.registrable = with_one_more_label(name, answer.suffix);
  }
  answer.listed =
      psl_is_public_suffix2(psl, answer.suffix.c_str(), psl_type(sections) | PSL_TYPE_NO_STAR_RULE);
  return answer;
}

// The names of the rules of each kind that the section choice makes eligible.
struct Names {
  std::set<std::string> normal, wildcard;
};

Names eligible_names(const SuffixList& list, SectionChoice sections) {
  Names names;
  for (const SuffixRule& rule : list.rules()) {
    const bool eligible = sections == SectionChoice::all ||
                          (sections == SectionChoice::icann) == (rule.section == SuffixSection::icann);
    if (!eligible) continue;
    if (rule.kind == SuffixRuleKind::normal) names.normal.emplace(rule.name);
    if (rule.kind == SuffixRuleKind::wildcard) names.wildcard.emplace(rule.name);
  }
  return names;
}

const char* choice_name(SectionChoice sections) {
  return sections == SectionChoice::all ? "all" : sections == SectionChoice::icann ? "icann" : "private";
}

std::string show(const Answer& answer) {
  return "suffix " + answer.suffix + (answer.listed ? " (listed)" : " (implicit)") +
         ", registrable " + (answer.registrable.empty() ? "none" : answer.registrable);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: psl_differential PUBLIC_SUFFIX_LIST OUT [CORPUS...]\n");
    return 2;
  }
  const std::string list_path = argv[1];
  const std::string out_path = argv[2];
  if (!std::ifstream(list_path)) {
    std::printf("skipped: the list %s is absent\n", list_path.c_str());
    return skipped;
  }
  std::size_t error_line = 0;
  std::string error;
  const auto list = SuffixList::parse(read_file(list_path), list_path, error_line, error);
  if (!list) {
    std::printf("%s, line %zu: %s\n", list_path.c_str(), error_line, error.c_str());
    return 1;
  }
  psl_ctx_t* psl = psl_load_file(list_path.c_str());
  if (psl == nullptr) {
    std::printf("libpsl cannot load %s\n", list_path.c_str());
    return 1;
  }

  std::vector<std::string> hosts = hosts_from_rules(*list);
  const std::size_t from_rules = hosts.size();
  for (int i = 3; i < argc; ++i) read_corpus(argv[i], hosts);

  std::map<std::string, std::vector<std::string>> differences;  // by class
  std::size_t compared = 0, agreed = 0, rejected = 0, no_site = 0;
  std::string ascii;
  for (const SectionChoice sections :
       {SectionChoice::all, SectionChoice::icann, SectionChoice::private_domains}) {
    const Names names = eligible_names(*list, sections);
    for (const std::string& host : hosts) {
      const SiteOutcome site = host_site_into(host.data(), host.size(), options, *list, sections,
                                              UnknownSuffix::implicit, ascii, nullptr);
      if (!site.host.ok || !site.has_suffix) {
        if (sections == SectionChoice::all) ++(site.host.ok ? no_site : rejected);
        continue;
      }
      std::string name = ascii;
      if (name.back() == '.') name.pop_back();
      const std::size_t root_dot = ascii.size() - name.size();
      Answer ours;
      ours.suffix = ascii.substr(site.suffix_begin, ascii.size() - site.suffix_begin - root_dot);
      if (site.registrable_begin != std::string::npos) {
        ours.registrable =
            ascii.substr(site.registrable_begin, ascii.size() - site.registrable_begin - root_dot);
      }
      ours.listed = site.rule != nullptr;
      const Answer theirs = libpsl_answer(psl, name, sections);
      ++compared;
      if (ours == theirs) {
        ++agreed;
        continue;
      }
      // libpsl's longer suffix, or its listing of ours, is a wildcard's name
      // that no rule lists.
      const std::string& parent = theirs.suffix.size() > ours.suffix.size() ? theirs.suffix : ours.suffix;
      const bool wildcard_parent = names.wildcard.count(parent) != 0 &&
                                   names.normal.count(parent) == 0 &&
                                   theirs.suffix.size() >= ours.suffix.size() &&
                                   theirs.registrable == with_one_more_label(name, theirs.suffix) &&
                                   ours.registrable == with_one_more_label(name, ours.suffix);
      const char* why = wildcard_parent ? "wildcard_parent" : "unexplained";
      differences[why].push_back(std::string(choice_name(sections)) + "\t" + host + "\t" + name +
                                 "\tours: " + show(ours) + "\tlibpsl: " + show(theirs));
    }
  }
  psl_free(psl);

  std::ostringstream summary;
  summary << hosts.size() << " hosts (" << from_rules << " made from the " << list->rules().size()
          << " rules, " << hosts.size() - from_rules << " from the corpus), each under the three"
          << " section choices: " << compared << " comparisons, " << agreed << " agreeing; "
          << rejected << " hosts rejected and " << no_site
          << " with no site (addresses, empty labels), not compared.\n";
  const std::size_t unexplained = differences.count("unexplained") ? differences["unexplained"].size() : 0;
  std::ofstream out(out_path);
  out << summary.str();
  std::printf("%s", summary.str().c_str());
  for (const char* why : {"unexplained", "wildcard_parent"}) {
    const auto& found = differences[why];
    std::printf("%s: %zu\n", why, found.size());
    out << "\n== " << why << ": " << found.size() << "\n";
    for (std::size_t i = 0; i < found.size(); ++i) {
      out << found[i] << "\n";
      if (i < 5) std::printf("  %s\n", found[i].c_str());
    }
  }
  std::printf("the full list: %s\n", out_path.c_str());
  return unexplained == 0 ? 0 : 1;
}
