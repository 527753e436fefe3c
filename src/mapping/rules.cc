/*
 * Classifies the accounts of the working table and corrects its segment codes by an ordered table
 * of pattern tests and writes. Patterns are compiled once into RulePatterns, and run_test turns
 * one of them into a three-valued result per row, matching each distinct text once. classify must
 * run before debug_sums and apply_rules, since it appends the account kind that the sums group by
 * and the balance flag that one rule tests. apply_rules then works rule by rule on the same
 * columns, so a rule sees what the earlier ones wrote.
 */
#include "mapping/rules.h"

#include <re2/re2.h>

#include <memory>
#include <unordered_map>

#include "mapping/pivot.h"
#include "table/compensated_sum.h"
#include "table/distinct_texts.h"
#include "table/error.h"
#include "table/names.h"
#include "table/text_groups.h"

namespace tarvek {

namespace {

// Three-valued result of a test: a test on a missing cell gives missing.
enum class Tri : std::uint8_t { False, True, Missing };

// Texts are matched byte by byte. In RE2's default UTF-8 a lone byte above 0x7F is not a
// character, and a class such as [^1] would not match it.
RE2::Options latin1() {
  RE2::Options o;
  o.set_encoding(RE2::Options::EncodingLatin1);
  o.set_log_errors(false);
  return o;
}

// "matches" tests at the start of the text, "contains" anywhere.
struct Test {
  std::string_view column;
  std::string_view pattern;
  // Just the "_STK" test of the classification turns this off.
  bool anchored = true;
};

// The group makes the anchor hold for the whole pattern: "a|b" would otherwise become "^a|b",
// where b matches anywhere. The result is also the key of the compiled patterns, so building and
// looking up must both go through here.
std::string anchored_pattern(const Test& test) {
  return test.anchored ? "^(?:" + std::string(test.pattern) + ")" : std::string(test.pattern);
}

// The end stays open, so the anchored "[78]0" accepts "8010" and "5" accepts "5005".
bool matches(const RE2& re, std::string_view text) {
  return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), re);
}

// The results of a test over every row. A segment column holds a few
// hundred distinct texts over all accounts: each is matched once.
std::vector<Tri> run_test(const Table& t, const Test& test, const RulePatterns& patterns) {
  const RE2& re = patterns.compiled(anchored_pattern(test));
  const Column& column = t.at(test.column);
  std::vector<Tri> out(t.rows());
  // Other kinds have no codes to remember results by, so each row is matched.
  if (column.kind() != ColumnKind::Text) {
    for (std::size_t r = 0; r < out.size(); ++r) {
      std::optional<std::string_view> text = column.text_or_missing(r);
      out[r] = !text ? Tri::Missing : matches(re, *text) ? Tri::True : Tri::False;
    }
    return out;
  }
  const std::vector<std::uint32_t>& codes = column.codes();
  std::vector<Tri> by_code(column.pool_size(), Tri::Missing);  // Missing: not matched yet
  for (std::size_t r = 0; r < out.size(); ++r) {
    if (column.is_missing(r)) {
      out[r] = Tri::Missing;
      continue;
    }
    Tri& known = by_code[codes[r]];
    // A match gives True or False, so Missing is free to mean "not matched yet". An account found
    // in 300 rows is matched at the first of them, and pool texts that no row uses are not
    // matched.
    if (known == Tri::Missing) known = matches(re, column.text_of_code(codes[r])) ? Tri::True : Tri::False;
    out[r] = known;
  }
  return out;
}

struct Write {
  std::string_view column;
  std::string_view value;
  bool only_make_01 = false;  // the second write of rules 8 and 10
};

enum class Join : std::uint8_t { And, Or };

// The tests are joined by `join`, and the writes are done in order on the rows where the result is
// true. A rule without a flag name has no tests either.
struct Rule {
  std::string_view flag;  // empty: the rule tests the flag Bilanz and has no column of its own
  Join join;
  std::vector<Test> tests;
  std::vector<Write> writes;
};

const std::string_view kAcct = names::kAccount;
const std::string_view kCentre = names::kCostCentre;
const std::string_view kCarrier = names::kCostCarrier;
const std::string_view kChannel = names::kSalesChannel;

// The rule table, in order. Patterns are tested at the start of the cell.
const std::vector<Rule>& rule_table() {
  // The order matters. Account "7010" with cost centre "21" gets "11" from NW_Verkauf_1 and then
  // "14" from Konto_7010, so GW_Verkauf_50, which needs a centre starting with 2, no longer
  // applies to it. The table lives as long as the program, so views of its texts may be handed
  // out.
  static const std::vector<Rule> rules = {
      {"NW_Verkauf_1", Join::And, {{kAcct, "[78]0"}, {kCentre, "[^1]\\d"}}, {{kCentre, "11"}}},
      {"Konto_7010", Join::And, {{kAcct, "[78]01[01]"}}, {{kCentre, "14"}}},
      {"GW_Verkauf_2", Join::And, {{kAcct, "[78]1"}, {kCentre, "[^2]\\d"}}, {{kCentre, "21"}}},
      {"GW_Verkauf_3", Join::And, {{kAcct, "[78]3"}, {kCentre, "[^3]\\d"}}, {{kCentre, "31"}}},
      {"GW_Verkauf_4", Join::And, {{kAcct, "[78]4"}, {kCentre, "[^4]\\d"}}, {{kCentre, "41"}}},
      {"GW_Verkauf_x420", Join::And, {{kAcct, "[78]420"}}, {{kCentre, "42"}}},
      {"GW_Verkauf_5", Join::And, {{kAcct, "[78]5"}, {kCentre, "[^5]\\d"}}, {{kCentre, "51"}}},
      {"GW_Verkauf_50", Join::And, {{kAcct, "[78]"}, {kCentre, "2"}}, {{kCarrier, "52"}, {kCarrier, "50", true}}},
      {"NW_Verkauf_00", Join::And, {{kAcct, "[78]2"}, {kCentre, "1"}, {kCarrier, "[^01234]"}}, {{kCarrier, "00"}}},
      {"GW_Stk_50", Join::And, {{kAcct, "9130"}, {kCentre, "2"}}, {{kCarrier, "52"}, {kCarrier, "50", true}}},
      {"", Join::And, {}, {{kCarrier, "00"}}},
      {"Konto_5er", Join::Or, {{kAcct, "5"}, {kAcct, "9143"}}, {{kChannel, "99"}}},
      {"Konto_5005", Join::And, {{kAcct, "5005"}, {kCentre, "[^12]"}}, {{kCentre, "20"}, {kCarrier, "50"}}},
      {"Konto_5007", Join::And, {{kAcct, "5007"}, {kCentre, "([^4]|42)"}}, {{kCentre, "41"}, {kCarrier, "70"}}},
      {"Konto_914er", Join::And, {{kAcct, "914[34]"}, {kCarrier, "[^7]"}}, {{kCarrier, "70"}}},
      {"Teile_30_60", Join::And, {{kAcct, "[578]"}, {kCentre, "[3]"}, {kCarrier, "[^6]"}}, {{kCarrier, "60"}}},
      {"Service_40_70", Join::And, {{kAcct, "[578]"}, {kCentre, "[4]"}, {kCarrier, "[^7]"}}, {{kCarrier, "70"}}},
  };
  return rules;
}


// Classification: a balance account, a statistics account, an account of
// class 9.
const Test kClassifyTests[] = {{names::kAccount, "[013]"}, {names::kAccount, "_STK", false}, {names::kAccount, "[9]"}};

// Missing is kept as a missing cell, not turned into false.
Column tri_flag_column(std::string name, const std::vector<Tri>& values) {
  Column c(std::move(name), ColumnKind::Flag);
  for (Tri v : values) {
    if (v == Tri::Missing) c.push_missing();
    else c.push_flag(v == Tri::True);
  }
  return c;
}

}  // namespace

RulePatterns::RulePatterns() {
  auto add = [&](const Test& test) {
    std::string pattern = anchored_pattern(test);
    auto& re = compiled_[pattern];
    // A null pointer means the pattern is new. Rules share patterns, such as "[578]" on the
    // account, and these are compiled once.
    if (!re) re = std::make_unique<RE2>(pattern, latin1());
  };
  for (const Test& test : kClassifyTests) add(test);
  for (const Rule& rule : rule_table())
    for (const Test& test : rule.tests) add(test);
}

// Defined here because deleting the patterns needs the complete type RE2, which the header just
// declares.
RulePatterns::~RulePatterns() = default;

// A test that is in neither kClassifyTests nor rule_table() ends in this error, as the constructor
// compiles nothing else.
const re2::RE2& RulePatterns::compiled(const std::string& pattern) const {
  auto it = compiled_.find(pattern);
  if (it == compiled_.end()) throw Error("no compiled rule pattern " + pattern);
  return *it->second;
}

void classify(Table& t, const RulePatterns& patterns) {
  std::vector<Tri> bilanz = run_test(t, kClassifyTests[0], patterns);
  std::vector<Tri> statistics = run_test(t, kClassifyTests[1], patterns);
  std::vector<Tri> class9 = run_test(t, kClassifyTests[2], patterns);
  Column kind(std::string(names::kAccountKind), ColumnKind::Text), first(std::string(names::kAccountClass), ColumnKind::Text);
  const Column& acct = t.at(names::kAccount);
  // Each text is looked up in its pool once, where it first appears.
  const std::string_view kinds[] = {"1", "2", "3"};
  std::uint32_t kind_codes[] = {UINT32_MAX, UINT32_MAX, UINT32_MAX};
  // An empty account gives an empty first character, since substr(0, 1) accepts an empty text.
  DistinctTextMap first_code(acct, [&](std::string_view a, std::size_t) { return first.intern(a.substr(0, 1)); });
  for (std::size_t r = 0; r < t.rows(); ++r) {
    // A missing account is not True in any test, so it falls to kind "2" although its balance flag
    // and first character are missing.
    std::size_t k = bilanz[r] == Tri::True ? 0 : 1;
    // Overrides the balance kind: "0800_STK" passes the first two tests and gets kind "3", while
    // its balance flag stays true.
    if (statistics[r] == Tri::True || class9[r] == Tri::True) k = 2;
    // Interned at first use, so the pool holds just the kinds that occur.
    if (kind_codes[k] == UINT32_MAX) kind_codes[k] = kind.intern(kinds[k]);
    kind.push_code(kind_codes[k]);
    if (acct.is_missing(r)) first.push_missing();
    else first.push_code(first_code(r));
  }
  // The columns are added last because adding can move them, and `acct` refers to one.
  t.add(tri_flag_column(std::string(names::kBalanceFlag), bilanz));
  t.add(std::move(kind));
  t.add(std::move(first));
}

void join_make_codes(Table& t, const std::vector<MakeEntry>& makes) {
  std::unordered_map<std::string_view, std::string_view> code_of;
  for (const MakeEntry& m : makes) code_of.emplace(m.make, m.make_code);  // the first entry wins
  Column& make = t.at(names::kMake);
  Column code(std::string(names::kMakeCode), ColumnKind::Text);
  // Looked up once per make code of the column (a missing cell reads as its
  // code's text): the code's Marke_HBV code, or kNoCode.
  constexpr std::uint32_t kNotYet = UINT32_MAX, kNoCode = UINT32_MAX - 1;
  // Sized before set_text below can add the other-make text to the pool. That call changes just
  // the row already read, so the codes still to be read stay below this size.
  std::vector<std::uint32_t> code_of_make(make.pool_size(), kNotYet);
  for (std::size_t r = 0; r < t.rows(); ++r) {
    std::uint32_t& found = code_of_make[make.codes()[r]];
    if (found == kNotYet) {
      auto it = code_of.find(make.text(r));
      // An unknown make is remembered as well, which saves a second search for it.
      found = it == code_of.end() ? kNoCode : code.intern(it->second);
    }
    if (found == kNoCode) {
      code.push_missing();
      make.set_text(r, names::kOtherMake);
    } else {
      code.push_code(found);
    }
  }
  t.add(std::move(code));
  RowLabel label{"", {}};
  label.values.reserve(t.rows());
  for (std::size_t r = 0; r < t.rows(); ++r) label.values.push_back(std::to_string(r));
  t.label = std::move(label);
}

namespace {

// Sums of the period columns and CumulatedYear per key; rows whose key is
// missing are left out; keys in text order.
Table group_sums(const Table& t, const std::vector<std::string_view>& key_columns) {
  const std::vector<const Column*> amounts = amount_columns(t);
  std::vector<const Column*> keys;
  std::string label_name;
  for (std::string_view k : key_columns) {
    keys.push_back(&t.at(k));
    // Two key columns give a label name such as "Kontoart/Konto_1", and the row labels are joined
    // the same way, as in "3/9".
    if (!label_name.empty()) label_name += '/';
    label_name += k;
  }
  const TextGroups groups = group_by_texts(keys, t.rows());
  Table out;
  RowLabel label{label_name, {}};
  for (std::size_t g = 0; g < groups.size(); ++g) {
    std::string text;
    for (const Column* k : keys) {
      if (!text.empty()) text += '/';
      // Any row of the group would do, since they share the key texts; the first is taken.
      text += k->text(groups.rows[groups.starts[g]]);
    }
    label.values.push_back(std::move(text));
  }
  for (const Column* amount : amounts) {
    Column col(amount->name, ColumnKind::Double);
    const std::vector<double>& values = amount->doubles();
    for (std::size_t g = 0; g < groups.size(); ++g) {
      CompensatedSum sum;
      for (std::size_t i = groups.starts[g]; i < groups.starts[g + 1]; ++i)
        if (!amount->is_missing(groups.rows[i])) sum.add(values[groups.rows[i]]);
      // A key without any amount in a period gets the value of an empty sum, not a missing cell.
      col.push_double(sum.value());
    }
    out.columns.push_back(std::move(col));
  }
  out.label = std::move(label);
  return out;
}

}  // namespace

// Must run before validate_rows, which renames the account column. apply_rules writes none of the
// three key columns, so it does not change these sums.
DebugSums debug_sums(const Table& t) {
  return {group_sums(t, {names::kAccountKind}), group_sums(t, {names::kAccountKind, names::kAccountClass}),
          group_sums(t, {names::kAccount})};
}

std::vector<std::string_view> rule_flags_without_missing() {
  std::vector<std::string_view> out;
  for (const Rule& rule : rule_table())
    if (!rule.flag.empty() && rule.tests.size() > 1) out.push_back(rule.flag);
  return out;
}

namespace {

// Has to be called before the cell is overwritten, as it reads the old text from it. The old text
// is copied, while the flag and column names are views that outlive the call. A write that leaves
// the text as it was is recorded too.
void record_change(RuleTrace& trace, std::size_t row, const Rule& rule, const Write& write, const Column& target) {
  std::optional<std::string_view> from = target.text_or_missing(row);
  trace.changes.push_back(RuleChange{row, rule.flag.empty() ? names::kBalanceFlag : rule.flag, write.column,
                                     from ? std::optional<std::string>(*from) : std::nullopt,
                                     std::string(write.value)});
}

}  // namespace

// Needs the balance flag from classify and, with a trace, one mark in `watched` for each row.
void apply_rules(Table& t, const RulePatterns& patterns, RuleTrace* trace) {
  const std::size_t n = t.rows();
  for (const Rule& rule : rule_table()) {
    const Column& make = t.at(names::kMake);  // re-fetched: adding flag columns moves the columns
    std::vector<Tri> flag(n, Tri::True);
    if (rule.flag.empty()) {
      const Column& bilanz = t.at(names::kBalanceFlag);
      // A missing flag counts as false, so a row without an account is not written by this rule.
      for (std::size_t r = 0; r < n; ++r)
        flag[r] = !bilanz.is_missing(r) && bilanz.flags()[r] ? Tri::True : Tri::False;
    } else if (rule.tests.size() == 1) {
      flag = run_test(t, rule.tests[0], patterns);  // a single test keeps a missing result
    } else {
      // Or starts from false and And from the true set above, so that the first test decides. For
      // account "9143" Konto_5er goes from false to false at "5" and to true at "9143".
      if (rule.join == Join::Or) flag.assign(n, Tri::False);
      for (const Test& test : rule.tests) {
        std::vector<Tri> result = run_test(t, test, patterns);
        for (std::size_t r = 0; r < n; ++r) {
          bool hit = result[r] == Tri::True;  // missing counts as false
          bool now = flag[r] == Tri::True;
          flag[r] = (rule.join == Join::And ? (now && hit) : (now || hit)) ? Tri::True : Tri::False;
        }
      }
    }
    // The flag is settled before the first write and not tested again. Konto_5005 sets the cost
    // centre to "20", which its own test "[^12]" would refuse, and still writes the cost carrier.
    for (const Write& w : rule.writes) {
      Column& target = t.at(w.column);
      std::uint32_t code = UINT32_MAX;  // the value's code, looked up at the first row written
      for (std::size_t r = 0; r < n; ++r) {
        // The restricted write follows the general one: a row of make "01" first gets cost carrier
        // "52" and then "50", which a trace shows as two changes, while other makes keep "52".
        if (flag[r] != Tri::True || (w.only_make_01 && make.text(r) != "01")) continue;
        if (trace != nullptr && trace->watched[r]) record_change(*trace, r, rule, w, target);
        // Looked up after the row is known to be written, so a write that applies to no row adds
        // nothing to the pool.
        if (code == UINT32_MAX) code = target.intern(w.value);
        target.mutable_codes()[r] = code;
        // The cell may have been missing: Konto_7010 tests the account alone and can fill a
        // missing cost centre. With its mark left on, the new code would still read as missing.
        if (!target.missing_marks().empty()) target.mutable_missing()[r] = 0;
      }
    }
    // Added after the writes, because this can move the columns that `make` and `target` refer to.
    if (!rule.flag.empty()) t.add(tri_flag_column(std::string(rule.flag), flag));
  }
}

}  // namespace tarvek
