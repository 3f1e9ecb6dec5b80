#!/usr/bin/env python3
"""Writes the parse tables of the compiler from Bison's XML automaton report.

usage: make_tables.py <bison.xml> <output.cpp> [action sources...]

Bison is used only as the LR(1) generator (IELR(1), see the grammar); the
tables are laid out the way the driver (compiler/qparsedriver.cpp) reads them:

  shifts   packed into actionTable at shiftBase[state] + token, validated by
           stateSymbol[target] == token; shiftBase <= -1000 means no shifts;
  gotos    packed into the same array at gotoBase[A] + state + 1, validated by
           stateSymbol[target] == -A; the most frequent target of A is its
           default goto, stored at actionTable[gotoBase[A]];
  defaults one reduction per state, the one valid for the most look-ahead
           tokens; 0 when the state reduces nothing; -2 when other
           reductions (or the accept) need the exception table;
  exceptions blocks (-1, state) (token, action)... (-2, default action),
           action > 0 reduce, 0 error, -1 accept.

Bison's automaton has one state more than ours: it shifts the end of input
into a final state that accepts, where we accept on the end of input in the
state that follows `program`. That final state is dropped here.

Where two reductions of a state are valid for equally many tokens, the
default is fixed by TIE_WINNERS below; any other tie stops the build, since
it would silently change where syntax errors are detected.

Folded tables for the driver's quick path. A state that shifts nothing and
whose only action is the reduction of a one-symbol rule without action (a
chain rule such as `statement: variableAssignment`) does nothing the parse
can observe: it reads no token, detects no error, its value is the one below
it and the stack keeps its depth. The folded tables send every shift and goto
that would enter such a state straight on to the state its reduction reaches,
so the driver never visits it. A rule has an action when any `case N:` label
of the action sources names it; a label of some inner switch only keeps a
rule out of the folding, which is always safe. The folded shifts and gotos
are packed into one more array with a check array that holds the symbol of
each entry (a token, or minus a nonterminal), since a folded target is no
longer entered by the symbol it is looked up with.
"""

import re
import sys
import xml.etree.ElementTree as ET
from collections import Counter

# (winner, loser): the default reduction where both tie.
TIE_WINNERS = {frozenset((273, 395)): 395, frozenset((726, 729)): 726}

ERROR_TOKEN = 256
NO_SHIFTS = -1000


def die(msg):
    sys.stderr.write("make_tables.py: " + msg + "\n")
    sys.exit(1)


def main():
    if len(sys.argv) < 3:
        die("usage: make_tables.py <bison.xml> <output.cpp> [action sources...]")
    with_action = set()
    for path in sys.argv[3:]:
        with open(path) as f:
            with_action.update(int(n) for n in re.findall(r"\bcase\s+(\d+)\s*:", f.read()))
    root = ET.parse(sys.argv[1]).getroot()
    grammar = root.find("grammar")

    # Terminals by name -> token number (characters stand for themselves).
    token_of = {}
    for t in grammar.find("terminals"):
        name = t.get("name")
        num = int(t.get("token-number"))
        if name == "error":
            num = ERROR_TOKEN
        elif name == "$end":
            num = 0
        token_of[name] = num

    # Rules; nonterminals are numbered 1.. in the order they first appear as
    # a left side, the accept symbol is 0.
    rules = []
    nonterm_of = {"$accept": 0}
    for r in grammar.find("rules"):
        number = int(r.get("number"))
        if number != len(rules):
            die("rules are not numbered consecutively")
        lhs = r.find("lhs").text
        if lhs not in nonterm_of:
            nonterm_of[lhs] = len(nonterm_of)
        rhs = r.find("rhs")
        length = len([s for s in rhs if s.tag == "symbol"])
        rules.append((nonterm_of[lhs], length))
    nonterm_count = len(nonterm_of)  # including the accept symbol

    # States.
    states = {}
    for s in root.find("automaton"):
        num = int(s.get("number"))
        actions = s.find("actions")
        shifts, gotos, reductions = {}, {}, {}
        accepting = False
        disabled = []
        for tr in actions.find("transitions"):
            sym = tr.get("symbol")
            target = int(tr.get("state"))
            if tr.get("type") == "shift":
                shifts[token_of[sym]] = target
            else:
                gotos[nonterm_of[sym]] = target
        for rd in actions.find("reductions"):
            sym = rd.get("symbol")
            rule = rd.get("rule")
            if rule == "accept":
                accepting = True
                continue
            if sym == "$default":
                die("state %d has a $default reduction: build the report "
                    "with lr.default-reduction accepting" % num)
            if rd.get("enabled") != "true":
                disabled.append((token_of[sym], int(rule)))
                continue
            reductions.setdefault(int(rule), set()).add(token_of[sym])
        states[num] = dict(shifts=shifts, gotos=gotos, reductions=reductions,
                           accepting=accepting, disabled=disabled)

    # Conflicts as Bison left them: a disabled reduction loses either to a
    # shift (shift/reduce) or to another reduction (reduce/reduce).
    sr = rr = 0
    sr_list = []  # (bison state, token, rule) of each shift/reduce conflict
    for n, st in states.items():
        for tok, rule in st["disabled"]:
            if tok in st["shifts"]:
                sr += 1
                sr_list.append((n, tok, rule))
            else:
                rr += 1

    # Drop Bison's final state: the accept moves to the state after program.
    finals = [n for n, st in states.items() if st["accepting"]]
    if len(finals) != 1:
        die("expected one accepting state")
    final = finals[0]
    pre = [n for n, st in states.items() if st["shifts"].get(0) == final]
    if len(pre) != 1:
        die("expected one state shifting the end of input")
    accept_state = pre[0]
    del states[accept_state]["shifts"][0]
    states[accept_state]["accepting"] = True
    del states[final]
    renumber = {}
    for n in sorted(states):
        renumber[n] = len(renumber)
    new_states = [None] * len(renumber)
    for n, st in states.items():
        st["shifts"] = {t: renumber[x] for t, x in st["shifts"].items()}
        st["gotos"] = {a: renumber[x] for a, x in st["gotos"].items()}
        new_states[renumber[n]] = st
    states = new_states
    state_count = len(states)

    # The symbol each state is entered by.
    state_symbol = [None] * state_count
    state_symbol[0] = NO_SHIFTS
    for st in states:
        for tok, x in st["shifts"].items():
            if state_symbol[x] not in (None, tok):
                die("state %d is entered by two symbols" % x)
            state_symbol[x] = tok
        for a, x in st["gotos"].items():
            if state_symbol[x] not in (None, -a):
                die("state %d is entered by two symbols" % x)
            state_symbol[x] = -a
    if any(v is None for v in state_symbol):
        die("unreachable state")

    sr_list = [(renumber[n], tok, rule) for n, tok, rule in sorted(sr_list)]

    # Default reductions and exception blocks.
    default_action = [0] * state_count
    exceptions = []
    ties = []
    for n, st in enumerate(states):
        red = st["reductions"]
        default = 0
        if red:
            best = max(len(toks) for toks in red.values())
            top = sorted(r for r, toks in red.items() if len(toks) == best)
            if len(top) > 1:
                key = frozenset(top)
                if key not in TIE_WINNERS:
                    die("state %d: unexpected tie between rules %s" % (n, top))
                default = TIE_WINNERS[key]
                ties.append((n, default, [r for r in top if r != default][0]))
            else:
                default = top[0]
        others = {}
        for r, toks in red.items():
            if r == default:
                continue
            for t in toks:
                others[t] = r
        if st["accepting"]:
            others[0] = -1
        if others:
            default_action[n] = -2
            exceptions.append((-1, n))
            for t in sorted(others):
                exceptions.append((t, others[t]))
            exceptions.append((-2, default))
        else:
            default_action[n] = default

    # Packing of shifts and gotos into one array.
    used = {}
    table = {}

    def fits(base, row):
        for pos, _ in row:
            if base + pos < 0 or (base + pos) in table:
                return False
        return True

    def place(row, lowest, taken_bases):
        base = lowest
        while True:
            if base not in taken_bases and fits(base, row):
                for pos, val in row:
                    table[base + pos] = val
                return base
            base += 1

    shift_base = [NO_SHIFTS] * state_count
    shift_rows = {}
    for n, st in enumerate(states):
        if st["shifts"]:
            shift_rows.setdefault(tuple(sorted(st["shifts"].items())), []).append(n)
    shift_bases_taken = set()
    for row in sorted(shift_rows, key=lambda r: (-len(r), r)):
        lowest = -min(t for t, _ in row)
        base = place(list(row), lowest, shift_bases_taken)
        shift_bases_taken.add(base)
        for n in shift_rows[row]:
            shift_base[n] = base

    goto_base = [0] * nonterm_count
    goto_rows = []
    for a in range(1, nonterm_count):
        froms = [(n, st["gotos"][a]) for n, st in enumerate(states) if a in st["gotos"]]
        if not froms:
            die("nonterminal %d has no goto" % a)
        common = Counter(x for _, x in froms).most_common()
        best = max(c for _, c in common)
        default = min(x for x, c in common if c == best)
        row = [(0, default)] + [(n + 1, x) for n, x in froms if x != default]
        goto_rows.append((a, row))
    for a, row in sorted(goto_rows, key=lambda ar: (-len(ar[1]), ar[0])):
        goto_base[a] = place(row, 0, set())

    size = max(table) + 1
    action_table = [table.get(i, 0) for i in range(size)]

    # Self-check: every shift and goto reads back through the packed form.
    for n, st in enumerate(states):
        for t, x in st["shifts"].items():
            j = shift_base[n] + t
            assert 0 <= j < size and action_table[j] == x and state_symbol[x] == t
    for n, st in enumerate(states):
        for a, x in st["gotos"].items():
            j = goto_base[a] + n + 1
            if j < size and state_symbol[action_table[j]] == -a:
                got = action_table[j]
            else:
                got = action_table[goto_base[a]]
            assert got == x, (n, a)

    # Folded tables: chain states are passed through (see the top).
    fold_known = len(sys.argv) > 3
    chain_lhs = [None] * state_count  # the nonterminal a chain state reduces to
    for n, st in enumerate(states):
        d = default_action[n]
        if (fold_known and n != 0 and not st["shifts"] and d > 0 and rules[d][1] == 1
                and d not in with_action):
            chain_lhs[n] = rules[d][0]
    folded_rules = sorted({default_action[n] for n in range(state_count) if chain_lhs[n] is not None})

    def through(s, x):
        # Where entering x from state s ends once chain states reduce.
        seen = 0
        while chain_lhs[x] is not None:
            x = states[s]["gotos"][chain_lhs[x]]
            seen += 1
            if seen > state_count:
                die("chain states loop from state %d" % s)
        return x

    fold_table = {}
    fold_check = {}

    def fits_folded(base, row):
        return all(base + pos >= 0 and (base + pos) not in fold_table for pos, _ in row)

    def place_folded(row, lowest, taken_bases, check):
        base = lowest
        while base in taken_bases or not fits_folded(base, row):
            base += 1
        for pos, val in row:
            fold_table[base + pos] = val
            fold_check[base + pos] = check(pos)
        return base

    folded_shift_base = [NO_SHIFTS] * state_count
    folded_rows = {}
    for n, st in enumerate(states):
        if st["shifts"]:
            row = tuple(sorted((t, through(n, x)) for t, x in st["shifts"].items()))
            folded_rows.setdefault(row, []).append(n)
    taken = set()
    for row in sorted(folded_rows, key=lambda r: (-len(r), r)):
        base = place_folded(list(row), -min(t for t, _ in row), taken, lambda pos: pos)
        taken.add(base)
        for n in folded_rows[row]:
            folded_shift_base[n] = base

    folded_goto_base = [0] * nonterm_count
    folded_goto_default = [0] * nonterm_count
    folded_goto_rows = []
    for a in range(1, nonterm_count):
        froms = [(n, through(n, st["gotos"][a])) for n, st in enumerate(states) if a in st["gotos"]]
        common = Counter(x for _, x in froms).most_common()
        best = max(c for _, c in common)
        folded_goto_default[a] = min(x for x, c in common if c == best)
        row = [(n, x) for n, x in froms if x != folded_goto_default[a]]
        folded_goto_rows.append((a, row))
    for a, row in sorted(folded_goto_rows, key=lambda ar: (-len(ar[1]), ar[0])):
        if row:
            folded_goto_base[a] = place_folded(row, 0, set(), lambda pos, a=a: -a)

    folded_size = max(fold_table) + 1 if fold_table else 1
    folded_table = [fold_table.get(i, 0) for i in range(folded_size)]
    folded_check = [fold_check.get(i, NO_SHIFTS) for i in range(folded_size)]

    # Self-check: every folded shift and goto reads back, and lands where
    # the unfolded tables would after their chain reductions.
    for n, st in enumerate(states):
        for t, x in st["shifts"].items():
            j = folded_shift_base[n] + t
            assert 0 <= j < folded_size and folded_check[j] == t and folded_table[j] == through(n, x)
            assert chain_lhs[folded_table[j]] is None
        for a, x in st["gotos"].items():
            j = folded_goto_base[a] + n
            if 0 <= j < folded_size and folded_check[j] == -a:
                got = folded_table[j]
            else:
                got = folded_goto_default[a]
            assert got == through(n, x), (n, a)
            assert chain_lhs[got] is None

    def arr(name, values):
        out = ["const short %s[] = {" % name]
        line = "   "
        for v in values:
            item = " %d," % v
            if len(line) + len(item) > 100:
                out.append(line)
                line = "   "
            line += item
        out.append(line)
        out.append("};")
        return "\n".join(out)

    flat_exc = [v for pair in exceptions for v in pair] + [0]
    parts = [
        "// Generated by compiler/grammar/make_tables.py from Bison's automaton of",
        "// compiler/grammar/tavoret.y. Do not edit.",
        '#include "compiler/qparsetables.h"',
        "",
        "namespace parserTables {",
        "",
        arr("exceptionTable", flat_exc),
        arr("actionTable", action_table),
        arr("shiftBase", shift_base),
        arr("gotoBase", goto_base),
        arr("ruleLhs", [l for l, _ in rules]),
        arr("ruleLength", [n for _, n in rules]),
        arr("stateSymbol", state_symbol),
        arr("defaultAction", default_action),
        "// The quick path's shifts and gotos, chain states passed through.",
        arr("foldedTable", folded_table),
        arr("foldedCheck", folded_check),
        arr("foldedShiftBase", folded_shift_base),
        arr("foldedGotoBase", folded_goto_base),
        arr("foldedGotoDefault", folded_goto_default),
        "// 1 when a case label of the rule actions names the rule (every rule",
        "// when the actions were not read); a rule without one only passes on",
        "// the value of its first right-hand symbol.",
        arr("ruleHasAction", [1 if (not fold_known or r in with_action) else 0 for r in range(len(rules))]),
        "// The chain rules the folded tables never reduce.",
        arr("foldedRules", folded_rules or [0]),
        "// Shift/reduce conflicts settled for the shift: state, token, rule not reduced.",
        arr("conflictState", [c[0] for c in sr_list] or [0]),
        arr("conflictToken", [c[1] for c in sr_list] or [0]),
        arr("conflictRule", [c[2] for c in sr_list] or [0]),
        "",
        "const int exceptionTableSize = %d;" % len(flat_exc),
        "const int actionTableSize = %d;" % size,
        "const int stateCount = %d;" % state_count,
        "const int ruleCount = %d;" % len(rules),
        "const int nonterminalCount = %d;" % nonterm_count,
        "const int foldedTableSize = %d;" % folded_size,
        "const int foldedRuleCount = %d;" % len(folded_rules),
        "const int foldedStateCount = %d;" % sum(1 for c in chain_lhs if c is not None),
        "const int shiftReduceConflicts = %d;" % sr,
        "const int reduceReduceConflicts = %d;" % rr,
        "",
        "}  // namespace parserTables",
        "",
    ]
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(parts))
    sys.stderr.write(
        "make_tables.py: %d states, %d rules, %d S/R, %d R/R, %d exception states, "
        "%d pairs, %d error defaults, %d without shifts, table %d, ties %s, "
        "%d chain states of %d rules folded (table %d)\n"
        % (state_count, len(rules), sr, rr,
           sum(1 for d in default_action if d == -2), len(exceptions),
           sum(1 for d in default_action if d == 0),
           sum(1 for b in shift_base if b == NO_SHIFTS), size, ties,
           sum(1 for c in chain_lhs if c is not None), len(folded_rules), folded_size))


if __name__ == "__main__":
    main()
