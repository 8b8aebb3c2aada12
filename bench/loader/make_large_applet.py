#!/usr/bin/env python3
"""Writes a large program text for the load benchmark.

  make_large_applet.py statements N OUT   N statements over 256 integer globals; the first one ends the run
  make_large_applet.py classes N OUT      N classes in chains of four, each with two methods and a field,
                                          and a statement list that makes and calls objects of them

The counts line is computed from the nodes written, so the text is valid as it stands.
"""
import random
import sys

# The integer globals of the statements text.
GLOBALS = 256

# The eleven node families of the counts line, in its order.
FAMILIES = ["decl", "code", "type", "stmt", "instruct", "expr", "bounds", "bounds_list", "index",
            "index_list", "subrange"]


class Text:
    """Collects lines of program text and counts the nodes of each family as they are written."""

    def __init__(self):
        self.lines = []
        self.counts = dict.fromkeys(FAMILIES, 0)

    def add(self, line, **nodes):
        """Writes one line holding the given number of new nodes per family; returns the first number of
        each family the line took (so later references can name them)."""
        first = {family: self.counts[family] + 1 for family in nodes}
        for family, count in nodes.items():
            self.counts[family] += count
        self.lines.append(line)
        return first

    def render(self, data_size):
        counts = " ".join(str(self.counts[f]) for f in FAMILIES)
        return "Orvantium 0.99\nbgn %s %d\n%s\nend\n" % (counts, data_size, "\n".join(self.lines))


def statements_text(count):
    """Integer assignments and if statements over GLOBALS globals, with varied operands so that the text
    compresses about as well as a real program's."""
    rand = random.Random(count)
    text = Text()
    text.add("nil")  # header declarations
    for n in range(1, GLOBALS + 1):
        text.add("ind 0 0 gid %d nil" % n, decl=1, expr=1)
    text.add("nil")
    text.add("xit", stmt=1)  # a run of this applet measures its load alone
    written = 1

    def var():
        return "gid %d" % rand.randint(1, GLOBALS)

    while written < count:
        shape = rand.randrange(3)
        if shape == 0:
            text.add("ina %s iad %s imd %s ili %d" % (var(), var(), var(), rand.randint(1, 99999)),
                     stmt=1, expr=6)
            written += 1
        elif shape == 1 or count - written < 2:
            text.add("ina %s isb %s ili %d" % (var(), var(), rand.randint(1, 999)), stmt=1, expr=4)
            written += 1
        else:
            text.add("ift ilt %s ili %d nil" % (var(), rand.randint(1, 99999)), stmt=1, expr=3)
            text.add("  ina %s iad %s ili %d" % (var(), var(), rand.randint(1, 99)), stmt=1, expr=4)
            text.add("  nil nil nil")
            written += 2
    text.add("nil")
    return text.render(GLOBALS)


def method_statement(text, rand):
    """One statement of a method body over the receiver's field, with varied operands."""
    field = "sdr lid 1 fid 2"
    if rand.randrange(2):
        text.add("      ina %s iad %s imd %s ili %d" % (field, field, field, rand.randint(1, 99999)), stmt=1, expr=12)
    else:
        text.add("      ift ilt %s ili %d nil" % (field, rand.randint(1, 99999)), stmt=1, expr=5)
        text.add("        ina %s isb %s ili %d" % (field, field, rand.randint(1, 999)), stmt=1, expr=8)
        text.add("        nil nil nil")


def class_lines(text, parent, rand):
    """One class with two methods of a few statements and one integer field; returns its type number."""
    type_number = text.counts["type"] + 1
    parent_ref = "trf %d" % parent if parent else "nil"
    text.add("tyd cls 0 2 0 %s nil" % parent_ref, decl=1, type=1)
    for method in (1, 2):
        text.add("  cdd 0 0 nil nil", decl=1)
        text.add("    pro 0 2 0 1 1 %d trf %d" % (method, type_number), code=1)
        text.add("      std 0 0 lid 1 nil nil nil", decl=1, expr=1)
        text.add("      nil")
        text.add("      nil nil nil")
        text.add("      nil")
        for _ in range(rand.randint(1, 3)):
            method_statement(text, rand)
        text.add("      nil")
    text.add("  nil")
    base = text.add("  sbs trf %d" % type_number, expr=1)["expr"]
    text.add("  ind 0 0 fdr erf %d fid 2" % base, decl=1, expr=2)
    text.add("    ina fdr erf %d fid 2 ili %d" % (base, rand.randint(1, 9999)), stmt=1, expr=3)
    text.add("  nil")
    text.add("  nil nil nil")
    text.add("  nil nil")
    return type_number


def classes_text(count):
    """Classes in chains of four, then one global object of every count/1000-th class, each made and
    called once."""
    rand = random.Random(count)
    text = Text()
    text.add("nil")  # header declarations
    types = []
    for n in range(count):
        types.append(class_lines(text, types[-1] if n % 4 else 0, rand))
    called = types[:: max(1, len(types) // 1000)]
    for n in range(1, len(called) + 1):
        text.add("std 0 0 gid %d nil nil" % n, decl=1, expr=1)
    text.add("nil")
    for n, type_number in enumerate(called, 1):
        text.add("nss gid %d snw trf %d nil" % (n, type_number), stmt=1, expr=2)
        text.add("dms crf %d nil spa lid 1 gid %d nil nil nil nil nil" % (2 * type_number - 1, n),
                 stmt=2, expr=2)
    text.add("nil")
    return text.render(len(called))


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("statements", "classes"):
        sys.exit(__doc__)
    kind, count, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    body = statements_text(count) if kind == "statements" else classes_text(count)
    with open(out, "w") as f:
        f.write(body)


if __name__ == "__main__":
    main()
