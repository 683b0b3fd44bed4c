/*
 * Runs command lines through parseArguments and compares each result, flattened to one line of
 * text, with the line expected. parse builds an argv as main would get it and hands the result to
 * dump, which writes out the fields that count for the action found; shown renders the same words
 * for the failure message. Each table row is a parse of its own, so the rows may stand in any
 * order. Together the tables settle which words are options and which are names, and which outcome
 * wins when several apply.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One line per result: "check IN REPORT" or "check --check FILE...", with
// " explain" or " explain=all", " quiet" and " ignoring X..." when asked
// for; "help"; "version"; "misuse: MESSAGE".
std::string dump(const arguments& parsed) {
  // Help, version and misuse end here, so whatever else was parsed beside them does not show in
  // the text and is not compared.
  switch (parsed.what) {
    case arguments::action::help:
      return "help";
    case arguments::action::version:
      return "version";
    case arguments::action::misuse:
      return "misuse: " + parsed.misuse;
    case arguments::action::check:
      break;
  }
  std::string out = "check";
  if (parsed.checkOnly) {
    out += " --check";
    for (const std::string& file : parsed.files) out += " " + file;
  } else {
    // Both names are written even when empty, so an empty input shows as two spaces: {"", "out"}
    // gives "check  out".
    out += " " + parsed.input + " " + parsed.report;
  }
  // An explanation that is neither plain nor all adds nothing, which is how the rows without
  // --explain expect it.
  if (parsed.explain == arguments::explanation::plain) out += " explain";
  if (parsed.explain == arguments::explanation::all) out += " explain=all";
  if (parsed.quiet) out += " quiet";
  if (!parsed.ignored.empty()) out += " ignoring";
  for (const std::string& arg : parsed.ignored) out += " " + arg;
  return out;
}

std::string parse(const std::vector<std::string>& args) {
  // The first entry stands for the program's name and is no argument. The pointers reach into the
  // strings of args, which outlive the call. The closing null is there as in main's argv but is
  // left out of the count, so {"in", "out"} gives four entries and a count of 3.
  std::vector<const char*> argv = {"fdpreserve"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  return dump(parseArguments(static_cast<int>(argv.size() - 1), argv.data()));
}

std::string shown(const std::vector<std::string>& args) {
  // The brackets keep an empty argument visible and show where each one ends: {"", "out"} becomes
  // "fdpreserve [] [out]".
  std::string out = "fdpreserve";
  for (const std::string& arg : args) out += " [" + arg + "]";
  return out;
}

TEST(ParseArguments, FileNamesAndOptions) {
  // The first two names are input and report, and later ones are kept as ignored rather than
  // refused. Of several --explain options the last one counts, in either direction. In {"--",
  // "--", "-h"} the first "--" ends the options, the second is the input and "-h" the report.
  static const struct {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{"in", "out"}, "check in out"},
      {{"in", "out", "extra", "-", "in"}, "check in out ignoring extra - in"},
      {{"", "out"}, "check  out"},
      // "-" is a name, for standard input or output; "./-" a file.
      {{"-", "out"}, "check - out"},
      {{"in", "-"}, "check in -"},
      {{"-", "-"}, "check - -"},
      {{"./-", "-"}, "check ./- -"},
      // "--" ends the options, once; "-" stays a name after it.
      {{"--", "-in", "--out"}, "check -in --out"},
      {{"--", "--", "-h"}, "check -- -h"},
      {{"in", "--", "--version"}, "check in --version"},
      {{"--", "-", "-"}, "check - -"},
      {{"--", "--explain", "out"}, "check --explain out"},
      // Options and names interleave, options after the names too.
      {{"--explain", "in", "out"}, "check in out explain"},
      {{"in", "--explain", "out"}, "check in out explain"},
      {{"in", "out", "--explain"}, "check in out explain"},
      {{"in", "out", "extra", "--explain", "-q"}, "check in out explain quiet ignoring extra"},
      {{"in", "out", "--", "--explain"}, "check in out ignoring --explain"},
      {{"--explain=all", "in", "out"}, "check in out explain=all"},
      {{"--explain", "--explain=all", "in", "out"}, "check in out explain=all"},
      {{"--explain=all", "--explain", "in", "out"}, "check in out explain"},
      {{"--explain", "-", "out"}, "check - out explain"},
      {{"--explain", "in", "./-"}, "check in ./- explain"},
      {{"-q", "in", "out"}, "check in out quiet"},
      {{"in", "--quiet", "out"}, "check in out quiet"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.args), c.expected) << shown(c.args);
}

// With --check every name is a FILE, and no REPORT stands among them.
TEST(ParseArguments, CheckTakesEveryNameAsAFile) {
  // One name is enough here, and none gives a usage line of its own. Names are neither limited nor
  // compared, so "-" may come twice. Short options are not bundled: "-cq" is one unknown option,
  // not -c and -q.
  static const struct {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{"--check", "a"}, "check --check a"},
      {{"-c", "a", "b", "c"}, "check --check a b c"},
      {{"a", "b", "c", "--check"}, "check --check a b c"},
      {{"a", "-c", "-", "b", "-"}, "check --check a - b -"},
      {{"--check", "--explain", "a", "-"}, "check --check a - explain"},
      {{"-c", "--explain=all", "-q", "a"}, "check --check a explain=all quiet"},
      {{"-c", "--", "-q", "--check"}, "check --check -q --check"},
      {{"--check", "a", "--help"}, "help"},
      {{"--check"},
       "misuse: too few arguments: usage: fdpreserve --check [OPTION]... [--] FILE..."},
      {{"-c", "--"},
       "misuse: too few arguments: usage: fdpreserve --check [OPTION]... [--] FILE..."},
      {{"-c", "-x", "a"}, "misuse: unknown option '-x'"},
      {{"-cq", "a"}, "misuse: unknown option '-cq'"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.args), c.expected) << shown(c.args);
}

TEST(ParseArguments, HelpAndVersionWinAmongTheOptions) {
  // Of help and version the one given first wins. Either also wins over an unknown option on any
  // side of it and over missing names, so {"-x", "--help"} is help and not misuse. Only "--"
  // before it turns it into a name.
  static const struct {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{"--help"}, "help"},
      {{"-h"}, "help"},
      {{"--version"}, "version"},
      {{"--version", "report.txt"}, "version"},
      {{"in", "--help"}, "help"},
      {{"--help", "--version"}, "help"},
      {{"--version", "-h"}, "version"},
      {{"-x", "--help"}, "help"},
      {{"--help", "-x"}, "help"},
      {{"--explain", "in", "--version", "-"}, "version"},
      {{"--explain=bad", "--version"}, "version"},
      // After the two names they are options still; after "--" no more.
      {{"in", "out", "--help"}, "help"},
      {{"in", "out", "extra", "-x", "--help"}, "help"},
      {{"--", "--help", "out"}, "check --help out"},
      {{"--", "in", "--version"}, "check in --version"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.args), c.expected) << shown(c.args);
}

TEST(ParseArguments, Misuse) {
  const std::string tooFew =
      "misuse: too few arguments: usage: fdpreserve [OPTION]... [--] INPUT REPORT";
  const std::string explainToStdout = "misuse: --explain needs a REPORT file other than '-'";
  // Where several complaints apply, an unknown option comes first: {"-a"} also lacks both names,
  // and {"--explain", "-x", "in", "-"} also sends two texts to standard output, yet both name the
  // option. Options are matched whole and by case, so "--explain=ALL", "--explain=" and "-hx" are
  // unknown. A report of "-" clashes with --explain wherever the option stands.
  static const struct {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{}, tooFew},
      {{"in"}, tooFew},
      {{"-"}, tooFew},
      {{"--"}, tooFew},
      {{"in", "--"}, tooFew},
      {{"--explain", "in"}, tooFew},
      {{"-x"}, "misuse: unknown option '-x'"},
      {{"-x", "in", "out"}, "misuse: unknown option '-x'"},
      {{"in", "-x", "out"}, "misuse: unknown option '-x'"},
      {{"--explian", "in", "out"}, "misuse: unknown option '--explian'"},
      {{"--explain=foo", "in", "out"}, "misuse: unknown option '--explain=foo'"},
      {{"--explain=", "in", "out"}, "misuse: unknown option '--explain='"},
      {{"--explain=ALL", "in", "out"}, "misuse: unknown option '--explain=ALL'"},
      {{"--help=x", "in", "out"}, "misuse: unknown option '--help=x'"},
      {{"-hx", "in", "out"}, "misuse: unknown option '-hx'"},
      {{"---", "in", "out"}, "misuse: unknown option '---'"},
      // The first unknown option is named; it comes before too few names.
      {{"-a", "-b", "in", "out"}, "misuse: unknown option '-a'"},
      {{"-a"}, "misuse: unknown option '-a'"},
      {{"--explain", "-x", "in", "-"}, "misuse: unknown option '-x'"},
      // Two texts for one stream.
      {{"--explain", "in", "-"}, explainToStdout},
      {{"--explain=all", "-", "-"}, explainToStdout},
      {{"in", "--explain", "-"}, explainToStdout},
      {{"in", "-", "--explain"}, explainToStdout},
      {{"in", "out", "-x"}, "misuse: unknown option '-x'"},
      {{"--explain", "--", "in", "-"}, explainToStdout},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.args), c.expected) << shown(c.args);
}

}  // namespace
