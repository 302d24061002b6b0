"""Writing a generated table, or checking the checked-in one against what
its generator makes now."""

import sys


def write_or_check(out_path, text, counts, check):
    """With CHECK, says whether OUT_PATH holds TEXT and exits 0 when it does,
    1 when it differs; otherwise writes TEXT there. Either way prints COUNTS,
    the generator's summary of the table."""
    if check:
        with open(out_path, encoding="ascii") as f:
            same = f.read() == text
        print(("up to date: " if same else "DIFFERS: ") + counts)
        sys.exit(0 if same else 1)
    with open(out_path, "w", encoding="ascii") as f:
        f.write(text)
    print(counts)
