#!/usr/bin/python3
# A recording stand-in for systemctl, for the watchdog's tests. Every call is appended to
# $FAKE_SYSTEMCTL_LOG as one line of its words. Units live in $QV_SYSTEMD_UNIT_DIR.
# "start" runs the unit's ExecStart with its Environment= values (beside the caller's own
# environment) in the background and keeps its pid; "stop" sends it SIGTERM and waits for it.
# $FAKE_SYSTEMCTL_FAIL="verb=status,..." makes a verb exit with that status; with
# $FAKE_SYSTEMCTL_NOLAUNCH set, "start" only records the call.
import os, shlex, signal, subprocess, sys, time

words = [w for w in sys.argv[1:] if w != "--user"]
with open(os.environ["FAKE_SYSTEMCTL_LOG"], "a") as log:
    log.write(" ".join(words) + "\n")
verb = words[0] if words else ""
fail = dict(item.split("=") for item in os.environ.get("FAKE_SYSTEMCTL_FAIL", "").split(",") if "=" in item)
if verb in fail:
    sys.exit(int(fail[verb]))
units = os.environ["QV_SYSTEMD_UNIT_DIR"]
unit = os.path.join(units, words[1]) if len(words) > 1 else ""
pidfile = unit + ".pid"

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
    p = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, start_new_session=True)
    open(pidfile, "w").write(str(p.pid))
    sys.exit(0)
if verb == "stop":
    if os.path.exists(pidfile):
        pid = int(open(pidfile).read())
        os.remove(pidfile)
        try:
            os.kill(pid, signal.SIGTERM)
            for _ in range(500):
                os.kill(pid, 0)
                time.sleep(0.01)
        except ProcessLookupError:
            pass
    sys.exit(0)
sys.exit(0)
