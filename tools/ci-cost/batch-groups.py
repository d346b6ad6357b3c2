#!/usr/bin/env python3
"""Writes cmake/batch-groups.txt: the files of each one-object-a-file library that every program
links together, so the build compiles each such group as one translation unit.

    tools/ci-cost/batch-groups.py BUILD_DIR

BUILD_DIR is a tree configured with -DKV_BATCH_GROUPS=OFF (every library file its own object) and
built with its default targets and kv_bench, so every program's link can be replayed. The script
relinks each program into a scratch folder with a link map, reads which archive members it took,
and groups the files of a library by the set of programs that take them: a group's object then
brings into every program exactly what the single objects brought. Files named on the list's
"# alone" lines (their file-scope names clash with a neighbour's) stay out of every group.
"""
import collections
import glob
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
listing = os.path.join(root, 'cmake', 'batch-groups.txt')


def programs(build):
    out = subprocess.run(['ninja', '-C', build, '-t', 'targets', 'all'], capture_output=True,
                         text=True, check=True).stdout
    return sorted({m.group(1) for m in re.finditer(r'^(bin/[^:]+):', out, re.M)})


def link_map(build, program, scratch):
    cmds = subprocess.run(['ninja', '-C', build, '-t', 'commands', program], capture_output=True,
                          text=True, check=True).stdout.strip().splitlines()
    if not cmds or (' -o %s ' % program) not in cmds[-1]:
        return program, ''
    name = os.path.basename(program)
    mapfile = os.path.join(scratch, name + '.map')
    cmd = cmds[-1].replace(' -o %s ' % program, ' -o %s ' % os.path.join(scratch, name + '.out'))
    cmd = re.sub(r' && :$', '', cmd) + ' -Wl,-Map=' + mapfile
    subprocess.run(cmd, shell=True, cwd=build, capture_output=True)
    text = open(mapfile, errors='replace').read() if os.path.exists(mapfile) else ''
    return program, text


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    alone = set()
    if os.path.exists(listing):
        for line in open(listing):
            if line.startswith('# alone '):
                alone.update(line.split()[2:])
    pulled = collections.defaultdict(set)
    with tempfile.TemporaryDirectory() as scratch, ThreadPoolExecutor(os.cpu_count()) as pool:
        for program, text in pool.map(lambda p: link_map(build, p, scratch), programs(build)):
            for lib, obj in set(re.findall(r'^lib/lib(\w+)\.a\(([^)]+\.o)\)$', text, re.M)):
                pulled[(lib, obj)].add(program)
    groups = []
    for archive in sorted(glob.glob(os.path.join(build, 'lib', 'lib*.a'))):
        lib = os.path.basename(archive)[3:-2]
        members = subprocess.run(['ar', 't', 'lib/' + os.path.basename(archive)], cwd=build,
                                 capture_output=True, text=True, check=True).stdout.split()
        # A library batched by its folder has only batches; one that batches some of its files
        # (kv_batch_library) still has its other files alone, and those are grouped as well.
        by_programs = collections.defaultdict(list)
        for member in members:
            if '/Unity/' in member:
                continue
            m = re.match(r'^(?:lib/)?(?:\.\./)?(.*)/CMakeFiles/[^/]+\.dir/(.*\.cpp)\.o$', member)
            if not m:
                continue
            src = m.group(1) + '/' + m.group(2)
            if src in alone or not os.path.exists(os.path.join(root, src)):
                continue
            by_programs[frozenset(pulled.get((lib, member), ()))].append(src)
        for files in sorted(by_programs.values()):
            if len(files) > 1:
                groups.append('%s %s' % (lib, ' '.join(sorted(files))))
    with open(listing, 'w') as out:
        out.write('# Written by tools/ci-cost/batch-groups.py: a library, then files every program links together.\n')
        for start in range(0, len(alone), 6):
            out.write('# alone %s\n' % ' '.join(sorted(alone)[start:start + 6]))
        out.write('\n'.join(groups) + '\n')
    print('%d groups of %d files' % (len(groups), sum(len(g.split()) - 1 for g in groups)))


main()
