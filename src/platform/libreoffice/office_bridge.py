#!/usr/bin/python3
# One headless LibreOffice kept running for a batch of conversions, driven
# over its UNO interface by LibreOffice's own Python bridge (python3-uno).
#
# Usage: office_bridge.py SOFFICE PROFILE_URL PIPE_NAME
# Starts SOFFICE with the private profile, accepting UNO connections on the
# named pipe only (no socket), then prints "ready". Each line read from
# standard input is one conversion, "FILTER<TAB>SETTINGS<TAB>SOURCE_URL<TAB>TARGET_URL"
# (SETTINGS: the filter's settings to switch on, comma-separated, or empty);
# each gets one answer line: "ok", "fail", "gone" when LibreOffice itself
# ended (crashed) on it, or "dead" when it had ended before the request came
# (nothing was tried). After "gone" or "dead" the bridge exits with 3. End of
# input (the batch is over, or the program that started us has gone) ends
# LibreOffice and the bridge with 0. A LibreOffice that never listened on the
# pipe: exit 2, before "ready"; wrong arguments: 64.
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue

START_SECONDS = 60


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


def convert(desktop, filter_name, switched_on, source, target):
    doc = None
    try:
        # Hidden, read-only, no macros run (NEVER_EXECUTE), no links updated.
        doc = desktop.loadComponentFromURL(source, "_blank", 0, (
            prop("Hidden", True), prop("ReadOnly", True), prop("MacroExecutionMode", 0),
            prop("UpdateDocMode", 0), prop("Silent", True)))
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


def stop(office, desktop):
    if desktop is not None:
        try:
            desktop.terminate()
        except Exception:
            pass
    try:
        office.wait(timeout=10)
    except subprocess.TimeoutExpired:
        office.kill()
        office.wait()


def main():
    if len(sys.argv) != 4:
        return 64
    soffice, profile_url, pipe = sys.argv[1:4]
    office = subprocess.Popen(
        [soffice, "-env:UserInstallation=" + profile_url, "--headless", "--invisible", "--nologo",
         "--norestore", "--nodefault", "--nolockcheck",
         "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    desktop = connect(office, pipe)
    if desktop is None:
        stop(office, None)
        return 2
    print("ready", flush=True)
    for line in sys.stdin:
        parts = line.rstrip("\n").split("\t")
        if office.poll() is not None:
            print("dead", flush=True)
            return 3
        ok = len(parts) == 4 and convert(desktop, *parts)
        if not ok and office.poll() is not None:
            print("gone", flush=True)
            return 3
        print("ok" if ok else "fail", flush=True)
    stop(office, desktop)
    return 0


if __name__ == "__main__":
    sys.exit(main())
