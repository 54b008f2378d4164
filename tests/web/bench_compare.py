#!/usr/bin/python3
"""The web benchmark beside the native one, in one run: the same program (bench/
web_compare_bench.cpp) built natively and for the web, the web one under Node.

    bench_compare.py NATIVE_BUILD WEB_BUILD

The picture decoded is the archive's play-stage picture.

Prints each figure, the ratio and the target (the fast kernels within 3x of native with SIMD,
the plain ones within 4x). A figure over its target is reported, not failed: times on a shared
machine say too little for a verdict; the run fails only when a program does not run.
"""
import os
import subprocess
import sys
import tempfile

native_build, web_build = sys.argv[1:3]
native_bench = os.path.join(native_build, 'bench-web-compare')
web_bench = os.path.join(web_build, 'bench-web-compare.js')
picture = os.path.join(tempfile.mkdtemp(prefix='kibbo-bench-'), 'playstage.vxc')
subprocess.run([os.path.join(native_build, 'kibbo-qaf'), 'extract', os.path.join(native_build, 'KIBBO.QAF'),
                'PlayStage', picture], check=True)


def figures(command):
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    table = {}
    for line in out.splitlines():
        name, kind, micros = line.split()
        table[(name, kind)] = float(micros)
    return table


native = figures([native_bench, picture])
web = figures(['node', '--no-experimental-fetch', web_bench, picture])
missing = sorted(set(native) ^ set(web))
if missing:
    sys.exit('the two programs timed different things: %s' % missing)
over = 0
print('%-16s %-6s %12s %12s %7s %s' % ('work', 'set', 'native us', 'web us', 'ratio', 'target'))
for key in sorted(native):
    ratio = web[key] / max(native[key], 0.001)
    target = 3.0 if key[1] == 'fast' else 4.0
    over += ratio > target
    print('%-16s %-6s %12.1f %12.1f %7.2f %s' % (key[0], key[1], native[key], web[key], ratio,
                                               'within %gx' % target if ratio <= target else 'OVER %gx' % target))
print('%d of %d figures over their target' % (over, len(native)))
