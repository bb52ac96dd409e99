#!/usr/bin/python3
# One headless LibreOffice kept running for a batch of conversions, driven
# over its UNO interface by LibreOffice's own Python bridge (python3-uno).
#
# Usage: office_bridge.py SOFFICE PROFILE_URL PIPE_NAME
#        office_bridge.py --run PROGRAM [ARGUMENT...]
# The second form runs one program (a one-off LibreOffice) under the same
# watch and exits with its status.
# Starts SOFFICE with the private profile, accepting UNO connections on the
# named pipe only (no socket), then prints "ready". Each line read from
# standard input is one conversion, "FILTER<TAB>SETTINGS<TAB>SOURCE_URL<TAB>TARGET_URL"
# (SETTINGS: the filter's settings to switch on, comma-separated, or empty),
# with "<TAB>CSV_OPTIONS" after it for a source the text-CSV filter reads;
# each gets one answer line: "ok", "fail", "gone" when LibreOffice itself
# ended (crashed) on it, or "dead" when it had ended before the request came
# (nothing was tried). After "gone" or "dead" the bridge exits with 3. End of
# input (the batch is over, or the program that started us has gone) ends
# LibreOffice and the bridge with 0. A LibreOffice that never listened on the
# pipe: exit 2, before "ready"; wrong arguments: 64.
#
# LibreOffice never outlives the bridge's work: every way out stops it (an
# answer that cannot be written to a parent that has gone included), and a
# parent that ends without closing our input (killed outright) is noticed
# within a fraction of a second, by a watching thread and by the parent-death
# signal, and ends the whole process group at once. The pipe's socket file
# and the office's own socket go with the office.
import ctypes
import hashlib
import os
import signal
import subprocess
import sys
import threading
import time

import uno
from com.sun.star.beans import PropertyValue

START_SECONDS = 60
PARENT_POLL_SECONDS = 0.2
PR_SET_PDEATHSIG = 1


def pipe_socket(pipe):
    """The socket file LibreOffice makes for a named pipe."""
    return "/tmp/OSL_PIPE_%d_%s" % (os.getuid(), pipe)


def instance_socket(profile_url):
    """The socket file an office makes to find a second start of itself on
    the same profile: the MD5 of the URL's UTF-16 units, a hex byte each."""
    digest = hashlib.md5(profile_url.encode("utf-16-le")).digest()
    return pipe_socket("SingleOfficeIPC_" + "".join("%x" % byte for byte in digest))


def profile_of(argv):
    for argument in argv:
        if argument.startswith("-env:UserInstallation="):
            return argument[len("-env:UserInstallation="):]
    return None


OFFICE = []  # the office process, once started
SOCKETS = []  # the socket files that go with it


def remove_sockets():
    for path in SOCKETS:
        try:
            os.unlink(path)
        except OSError:
            pass


def end_group(pipe):
    """Ends LibreOffice and the bridge together, now. The bridge leads a
    process group of its own, which the office and its helpers share; a
    bridge started otherwise ends only the office it started."""
    remove_sockets()
    if os.getpgid(0) == os.getpid():
        os.killpg(os.getpid(), signal.SIGKILL)
    for office in OFFICE:
        try:
            office.kill()
        except OSError:
            pass
    os._exit(0)


def watch_parent(parent, pipe):
    """Ends everything once the process that started us is gone, even while
    the main thread waits inside a conversion."""
    def watch():
        while os.getppid() == parent:
            time.sleep(PARENT_POLL_SECONDS)
        end_group(pipe)
    threading.Thread(target=watch, daemon=True).start()
    try:
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)
    except (OSError, AttributeError):
        pass  # the watching thread alone
    signal.signal(signal.SIGTERM, lambda number, frame: end_group(pipe))
    signal.signal(signal.SIGHUP, lambda number, frame: end_group(pipe))
    if os.getppid() != parent:
        end_group(pipe)


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def connect(office, pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.monotonic() + START_SECONDS
    while True:
        if office.poll() is not None:
            return None  # it ended before it listened: not a LibreOffice that serves UNO
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            return ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        except Exception:
            if time.monotonic() > deadline:
                return None
            time.sleep(0.02)


def convert(desktop, filter_name, switched_on, source, target, csv_options=""):
    doc = None
    try:
        # Hidden, read-only, no macros run (NEVER_EXECUTE), no links updated.
        load = (prop("Hidden", True), prop("ReadOnly", True), prop("MacroExecutionMode", 0),
                prop("UpdateDocMode", 0), prop("Silent", True))
        if csv_options:
            load += (prop("FilterName", "Text - txt - csv (StarCalc)"), prop("FilterOptions", csv_options))
        doc = desktop.loadComponentFromURL(source, "_blank", 0, load)
        if doc is None:
            return False
        settings = tuple(prop(name, True) for name in switched_on.split(",") if name)
        doc.storeToURL(target, (prop("FilterName", filter_name), prop("Overwrite", False),
                                prop("FilterData", uno.Any("[]com.sun.star.beans.PropertyValue", settings))))
        return True
    except Exception:
        return False
    finally:
        if doc is not None:
            try:
                doc.close(True)
            except Exception:
                try:
                    doc.dispose()
                except Exception:
                    pass


def stop(office, desktop, pipe):
    if office.poll() is None and desktop is not None:
        try:
            desktop.terminate()
        except Exception:
            pass
    try:
        office.wait(timeout=10)
    except subprocess.TimeoutExpired:
        office.kill()
        office.wait()
    remove_sockets()


def run(argv):
    watch_parent(os.getppid(), None)
    if profile_of(argv) is not None:
        SOCKETS.append(instance_socket(profile_of(argv)))
    try:
        program = subprocess.Popen(argv)
    except OSError:
        return 127
    OFFICE.append(program)
    status = program.wait()
    remove_sockets()
    if status < 0:
        # Ended by a signal: so is the bridge, for the caller to see.
        signal.signal(-status, signal.SIG_DFL)
        os.kill(os.getpid(), -status)
    return status


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "--run":
        return run(sys.argv[2:])
    if len(sys.argv) != 4:
        return 64
    soffice, profile_url, pipe = sys.argv[1:4]
    SOCKETS.extend([pipe_socket(pipe), instance_socket(profile_url)])
    watch_parent(os.getppid(), pipe)
    office = subprocess.Popen(
        [soffice, "-env:UserInstallation=" + profile_url, "--headless", "--invisible", "--nologo",
         "--norestore", "--nodefault", "--nolockcheck",
         "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    OFFICE.append(office)
    desktop = None
    try:
        desktop = connect(office, pipe)
        if desktop is None:
            return 2
        print("ready", flush=True)
        for line in sys.stdin:
            parts = line.rstrip("\n").split("\t")
            if office.poll() is not None:
                print("dead", flush=True)
                return 3
            ok = len(parts) in (4, 5) and convert(desktop, *parts)
            if not ok and office.poll() is not None:
                print("gone", flush=True)
                return 3
            print("ok" if ok else "fail", flush=True)
        return 0
    except BrokenPipeError:
        return 0  # the parent went away: nobody reads the answer
    finally:
        stop(office, desktop, pipe)


if __name__ == "__main__":
    sys.exit(main())
