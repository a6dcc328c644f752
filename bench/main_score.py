#!/usr/bin/env python3
"""Scores the tools of a bench/main.sh run with the benchmark's own
evaluate.py, on all its pages and on each half of main_split.tsv.

Usage: main_score.py BENCH_DIR SPLIT_TSV WORK_DIR
WORK_DIR/output/NAME.json holds each tool's texts.  Prints the benchmark's
table for each half, then the pages where untag_main's recall is below 0.5."""
import importlib.util
import json
import shutil
import subprocess
import sys
from pathlib import Path


def load_scorer(bench):
    spec = importlib.util.spec_from_file_location("evaluate", bench / "evaluate.py")
    scorer = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(scorer)
    return scorer


def write_part(work, name, keys, truth, outputs):
    part = work / name
    shutil.rmtree(part, ignore_errors=True)
    (part / "output").mkdir(parents=True)
    (part / "ground-truth.json").write_text(json.dumps({k: truth[k] for k in keys}), encoding="utf8")
    for tool, texts in outputs.items():
        (part / "output" / f"{tool}.json").write_text(json.dumps({k: texts[k] for k in keys}), encoding="utf8")
    return part


def main():
    bench, split, work = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    truth = json.loads((bench / "ground-truth.json").read_text(encoding="utf8"))
    halves = {}
    for line in split.read_text(encoding="utf8").splitlines()[1:]:
        key, site, half = line.split("\t")
        halves.setdefault(half, []).append(key)
    outputs = {}
    for path in sorted((work / "output").glob("*.json")):
        texts = json.loads(path.read_text(encoding="utf8"))
        outputs[path.stem] = {k: texts.get(k, {"articleBody": ""}) for k in truth}
    for name, keys in [("all", sorted(truth)), ("tune", halves["tune"]), ("held", halves["held"])]:
        part = write_part(work, name, keys, truth, outputs)
        print(f"== {name}: {len(keys)} pages")
        sys.stdout.flush()
        subprocess.run([sys.executable, str(bench.resolve() / "evaluate.py")], cwd=part, check=True)
    if "untag_main" in outputs:
        scorer = load_scorer(bench)
        half_of = {k: h for h, keys in halves.items() for k in keys}
        print("== untag_main: pages whose recall is below 0.5")
        for key in sorted(truth):
            tp, fp, fn = scorer.string_shingle_matching(
                true=truth[key]["articleBody"], pred=outputs["untag_main"][key]["articleBody"])
            recall = scorer.recall_score(tp, fp, fn)
            if recall < 0.5:
                print(f"{key}\t{half_of.get(key)}\t{truth[key]['url']}\trecall {recall:.2f}")


if __name__ == "__main__":
    main()
