#!/usr/bin/python3
"""Footprint of Larkspan.exe with the DevTools engine, per browser.

Runs inside scripts/with-test-env.sh (a private Wine prefix and display). For
each browser given it starts the program from a run folder in the prefix and
measures, from the Linux side:
  - start: from starting Larkspan.exe to the engine's first paint report of
    the page (the first frame the window can show), over --runs runs;
  - after --settle seconds on the idle page: the browser's process tree
    (count and PSS from /proc/PID/smaps_rollup), Larkspan.exe's PSS and
    aria2c's, and the CPU of browser + program over --idle seconds.

    footprint.py BUILD_DIR [--browser PATH]... [--runs N] [--with-aria2c]

--switches replaces the engine's browser switches (LARKSPAN_BROWSER_SWITCHES)
to measure one set against another. Asserts nothing; prints a table.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

WINE = '/usr/lib/wine/wine64'
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def processes():
    """pid -> (ppid, cmdline) of every process."""
    table = {}
    for name in os.listdir('/proc'):
        if not name.isdigit():
            continue
        try:
            with open('/proc/%s/stat' % name) as f:
                stat = f.read()
            with open('/proc/%s/cmdline' % name, 'rb') as f:
                command = f.read().replace(b'\0', b' ').decode('utf-8', 'replace')
        except OSError:
            continue
        ppid = int(stat[stat.rindex(')') + 2:].split()[1])
        table[int(name)] = (ppid, command)
    return table


def browser_tree(profile):
    """The browser's main process (the one with our profile and no --type)
    and every process below it."""
    table = processes()
    roots = [pid for pid, (_, command) in table.items()
             if '--user-data-dir=' + profile in command and 'Larkspan/Browser' in command
             and '--type=' not in command]
    tree = set(roots)
    grew = True
    while grew:
        grew = False
        for pid, (ppid, _) in table.items():
            if ppid in tree and pid not in tree:
                tree.add(pid)
                grew = True
    return sorted(tree), table


def rollup_kib(pid, fields):
    total = 0
    try:
        with open('/proc/%d/smaps_rollup' % pid) as f:
            for line in f:
                if line.split(':')[0] in fields:
                    total += int(line.split()[1])
    except OSError:
        pass
    return total


def pss_kib(pid):
    return rollup_kib(pid, ('Pss',))


def private_kib(pid):
    """Memory only this process holds: unlike PSS it does not shrink when
    other programs on the machine run the same browser binary."""
    return rollup_kib(pid, ('Private_Clean', 'Private_Dirty'))


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open('/proc/%d/stat' % pid) as f:
                fields = f.read().rsplit(')', 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')
        except OSError:
            pass
    return total


def program_pids(table):
    return [pid for pid, (_, command) in table.items() if 'Larkspan.exe' in command and 'python' not in command
            and 'bash' not in command]


def aria2c_pids(table, folder):
    found = []
    for pid, (_, command) in table.items():
        try:
            if command.startswith('/usr/bin/aria2c') and os.readlink('/proc/%d/cwd' % pid) == folder:
                found.append(pid)
        except OSError:
            pass
    return found


def dos_path(path):
    return 'Z:' + path.replace('/', '\\')


class Run:
    def __init__(self, build, folder, browser, switches, with_aria2c, trace):
        self.folder = folder
        env = dict(os.environ)
        env['LARKSPAN_BROWSER'] = dos_path(browser)
        if switches is not None:
            env['LARKSPAN_BROWSER_SWITCHES'] = switches
        self.trace = os.path.join(folder, 'trace.txt') if trace else None
        if self.trace:
            if os.path.exists(self.trace):
                os.remove(self.trace)
            env['LARKSPAN_ENGINE_TRACE'] = dos_path(self.trace)
        self.began = time.monotonic()
        self.process = subprocess.Popen([WINE, 'Larkspan.exe'], cwd=folder, env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def first_paint_ms(self, timeout=90):
        """Milliseconds from the start to the first paint report in the trace."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                with open(self.trace, 'rb') as f:
                    if b' paint ' in f.read():
                        return (time.monotonic() - self.began) * 1000
            except OSError:
                pass
            time.sleep(0.005)
        return None

    def close(self, profile):
        subprocess.run([WINE, 'taskkill', '/im', 'Larkspan.exe'], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
        end = time.monotonic() + 20
        while time.monotonic() < end and browser_tree(profile)[0]:
            time.sleep(0.2)
        for pid in browser_tree(profile)[0]:
            try:
                os.kill(pid, 9)
            except OSError:
                pass


def prepare_folder(build, name, with_aria2c):
    prefix = os.environ['WINEPREFIX']
    folder = os.path.join(prefix, 'drive_c', name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy(os.path.join(build, 'Larkspan.exe'), folder)
    shutil.copy(os.path.join(build, 'cdp', 'node.dll'), folder)
    for conf in ('aria2.conf', 'aria2.session'):
        shutil.copy(os.path.join(ROOT, 'conf', conf), folder)
    if with_aria2c:
        shutil.copy(os.path.join(ROOT, 'cdp_engine', 'aria2c_wrapper.sh'), os.path.join(folder, 'aria2c.exe'))
    return folder


def profile_folder():
    """The start of the browser's --user-data-dir: Wine names the profile
    through the prefix's dosdevices/c: link."""
    return os.environ['WINEPREFIX']


def measure(args, browser):
    folder = prepare_folder(args.build, 'lk-footprint', args.with_aria2c)
    starts = []
    for _ in range(args.runs):
        run = Run(args.build, folder, browser, args.switches, args.with_aria2c, trace=True)
        ms = run.first_paint_ms()
        if ms is not None:
            starts.append(ms)
        time.sleep(1)
        run.close(profile_folder())
    # Memory and CPU without the trace, which writes a line per event.
    run = Run(args.build, folder, browser, args.switches, args.with_aria2c, trace=False)
    time.sleep(args.settle)
    profile = profile_folder()
    tree, table = browser_tree(profile)
    program = program_pids(table)
    aria2c = aria2c_pids(table, folder)
    before = cpu_seconds(tree + program)
    time.sleep(args.idle)
    cpu = (cpu_seconds(tree + program) - before) / args.idle * 100
    result = {
        'processes': len(tree),
        'browser_mb': sum(pss_kib(p) for p in tree) / 1024,
        'browser_private_mb': sum(private_kib(p) for p in tree) / 1024,
        'program_mb': sum(pss_kib(p) for p in program) / 1024,
        'aria2c_mb': sum(pss_kib(p) for p in aria2c) / 1024,
        'idle_cpu': cpu,
        'start_median': statistics.median(starts) if starts else float('nan'),
        'start_worst': max(starts) if starts else float('nan'),
        'starts': len(starts),
        'kinds': sorted('%s %.0f (%.0f)' % (kind(table[p][1]), pss_kib(p) / 1024, private_kib(p) / 1024)
                        for p in tree),
    }
    run.close(profile)
    return result


def kind(command):
    for part in command.split():
        if part.startswith('--type='):
            kind = part[len('--type='):]
            for sub in command.split():
                if sub.startswith('--utility-sub-type='):
                    return kind + ':' + sub.split('=', 1)[1].split('.')[0]
            return kind
    return 'browser'


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('build')
    parser.add_argument('--browser', action='append')
    parser.add_argument('--switches')
    parser.add_argument('--runs', type=int, default=10)
    parser.add_argument('--settle', type=float, default=15)
    parser.add_argument('--idle', type=float, default=20)
    parser.add_argument('--with-aria2c', action='store_true')
    args = parser.parse_args()
    browsers = args.browser or ['/usr/lib/chromium/chromium-headless-shell', '/usr/bin/chromium']
    with open('/proc/loadavg') as f:
        print('load before: ' + ' '.join(f.read().split()[:3]))
    others = [p for p, (_, c) in processes().items() if 'chromium' in c and os.environ['WINEPREFIX'] not in c]
    print('other Chromium processes on the machine (they share the binary, so lower PSS): %d' % len(others))
    results = [(b, measure(args, b)) for b in browsers]
    print('memory in MB: PSS (private)')
    print('%-44s %5s %15s %10s %9s %9s %12s %11s' % ('browser', 'procs', 'browser MB', 'program MB', 'aria2c MB',
                                                     'idle CPU', 'start p50 ms', 'worst ms'))
    for browser, r in results:
        print('%-44s %5d %7.1f (%5.1f) %10.1f %9.1f %8.2f%% %12.0f %11.0f' % (
            browser, r['processes'], r['browser_mb'], r['browser_private_mb'], r['program_mb'], r['aria2c_mb'],
            r['idle_cpu'], r['start_median'], r['start_worst']))
        print('    %s; %d of %d starts painted' % (', '.join(r['kinds']), r['starts'], args.runs))
    with open('/proc/loadavg') as f:
        print('load after: ' + ' '.join(f.read().split()[:3]))


if __name__ == '__main__':
    sys.exit(main())
