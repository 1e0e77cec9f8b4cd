#!/usr/bin/python3
# A recording stand-in for systemctl, for the watchdog's tests. Every call is appended to
# $FAKE_SYSTEMCTL_LOG as one line of its words. Units live in $QV_SYSTEMD_UNIT_DIR.
# "start" runs the unit's ExecStart with its Environment= values (beside the caller's own
# environment) in the background and keeps its pid; "stop" sends it SIGTERM and waits for it.
# The unit's control group is stood in for by FAKE_SYSTEMCTL_UNIT in the environment that its
# processes inherit: unless the unit says KillMode=process, "stop" ends all of them, as systemd
# does. "is-system-running" prints $FAKE_SYSTEMCTL_SYSTEM_STATE, with --user
# $FAKE_SYSTEMCTL_USER_STATE (else "running").
# $FAKE_SYSTEMCTL_FAIL="verb=status,..." makes a verb exit with that status;
# $FAKE_SYSTEMCTL_DELAY="verb=seconds,..." makes it wait first (a slow manager); with
# $FAKE_SYSTEMCTL_NOLAUNCH set, "start" only records the call.
import os, shlex, signal, subprocess, sys, time

words = [w for w in sys.argv[1:] if w != "--user"]
with open(os.environ["FAKE_SYSTEMCTL_LOG"], "a") as log:
    log.write(" ".join(words) + "\n")
verb = words[0] if words else ""
fail = dict(item.split("=") for item in os.environ.get("FAKE_SYSTEMCTL_FAIL", "").split(",") if "=" in item)
if verb in fail:
    sys.exit(int(fail[verb]))
delay = dict(item.split("=") for item in os.environ.get("FAKE_SYSTEMCTL_DELAY", "").split(",") if "=" in item)
if verb in delay:
    time.sleep(float(delay[verb]))
units = os.environ["QV_SYSTEMD_UNIT_DIR"]
unit = os.path.join(units, words[1]) if len(words) > 1 else ""
pidfile = unit + ".pid"

def unit_setting(key):
    value = None
    for line in open(unit):
        k, _, v = line.strip().partition("=")
        if k == key:
            value = v
    return value

def unit_processes():
    marker = ("FAKE_SYSTEMCTL_UNIT=" + unit).encode()
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            if marker in open("/proc/%s/environ" % name, "rb").read().split(b"\0"):
                found.append(int(name))
        except OSError:
            pass
    return found

if verb == "is-system-running":
    state = os.environ.get("FAKE_SYSTEMCTL_USER_STATE" if "--user" in sys.argv else "FAKE_SYSTEMCTL_SYSTEM_STATE",
                           "running")
    print(state)
    sys.exit(0 if state == "running" else 1)
if verb == "cat":
    sys.exit(0 if os.path.exists(unit) else 1)
if verb == "start":
    if os.environ.get("FAKE_SYSTEMCTL_NOLAUNCH"):
        sys.exit(0)
    command, env = None, dict(os.environ)
    for line in open(unit):
        key, _, value = line.strip().partition("=")
        if key == "ExecStart":
            command = shlex.split(value)
        elif key == "Environment":
            name, _, v = value.partition("=")
            env[name] = v
    env["FAKE_SYSTEMCTL_UNIT"] = unit
    p = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, start_new_session=True)
    open(pidfile, "w").write(str(p.pid))
    sys.exit(0)
if verb == "stop":
    pids = []
    if os.path.exists(pidfile):
        pids.append(int(open(pidfile).read()))
        os.remove(pidfile)
    if os.path.exists(unit) and unit_setting("KillMode") != "process":
        pids += [p for p in unit_processes() if p not in pids]
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    for pid in pids:
        try:
            for _ in range(500):
                os.kill(pid, 0)
                if open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()[0] == "Z":
                    break
                time.sleep(0.01)
        except (ProcessLookupError, FileNotFoundError):
            pass
    sys.exit(0)
sys.exit(0)
