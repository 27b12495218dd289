"""Runs the Python examples of a Markdown page and compares what they print.

A block that opens with ```python and whose first line is "# example: NAME"
is run on its own; when the next block, after nothing or one line of text
ending in ':', is a plain ``` block, the example must print exactly that.
Usage: check_examples.py PAGE.md
"""

import contextlib
import io
import re
import sys

BLOCK = re.compile(r"```(\w*)\n(.*?)```", re.S)


def main(page):
    text = open(page, encoding="utf-8").read()
    blocks = [(m.group(1), m.group(2), m.start(), m.end()) for m in BLOCK.finditer(text)]
    failures = 0
    run = 0
    for k, (language, body, _, end) in enumerate(blocks):
        first = body.splitlines()[0] if body else ""
        if language != "python" or not first.startswith("# example: "):
            continue
        name = first[len("# example: "):].strip()
        expected = None
        if k + 1 < len(blocks) and blocks[k + 1][0] == "":
            between = text[end:blocks[k + 1][2]].strip()
            if not between or (between.endswith(":") and "\n" not in between and len(between) < 100):
                expected = blocks[k + 1][1]
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            exec(compile(body, f"{page}:{name}", "exec"), {"__name__": f"example_{name}"})
        run += 1
        if expected is not None and printed.getvalue() != expected:
            failures += 1
            print(f"{page}: example {name} printed:\n{printed.getvalue()}expected:\n{expected}")
    print(f"examples: {run - failures} passed, {failures} failed")
    return 1 if failures or run == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
