#!/usr/bin/env python3
"""Loads a page in headless chromium through the DevTools protocol and reports on it.

    browser.py --chromium PATH --url URL --screenshot FILE.png --probe JS [--width N]

Prints one JSON object: "probe" (what the expression JS answers once the page has loaded,
awaited when it is a promise), "errors" (every console error, uncaught exception and
browser log entry of level error, content-security-policy refusals among them) and
"requests" (every address the page asked for besides its own). Needs python3-websocket
(Debian's, which is why the tests run this file with /usr/bin/python3).
"""
import argparse
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import websocket


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--chromium", required=True)
    parser.add_argument("--url", required=True)
    parser.add_argument("--screenshot", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--width", type=int, default=1100)
    args = parser.parse_args()

    profile = tempfile.mkdtemp(prefix="tavilon-chromium-")
    browser = subprocess.Popen(
        [args.chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
         "--no-default-browser-check", "--disable-extensions", "--disable-background-networking",
         "--remote-debugging-port=0", "--remote-allow-origins=*",
         "--user-data-dir=" + profile, "about:blank"],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        port_file = os.path.join(profile, "DevToolsActivePort")
        deadline = time.time() + 60
        while not (os.path.exists(port_file) and open(port_file).read().count("\n") >= 1):
            if time.time() > deadline or browser.poll() is not None:
                raise SystemExit("chromium did not open its DevTools port")
            time.sleep(0.1)
        port = int(open(port_file).read().split("\n")[0])
        import urllib.request
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json" % port))
        page = next(t for t in targets if t.get("type") == "page")
        ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60,
                                         suppress_origin=True)
        next_id = [0]
        errors = []
        requests = []

        def note(message):
            method = message.get("method", "")
            params = message.get("params", {})
            if method == "Runtime.exceptionThrown":
                details = params["exceptionDetails"]
                errors.append("exception: " + details.get("exception", {}).get(
                    "description", details.get("text", "")))
            elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
                errors.append("console.%s: %s" % (params["type"], " ".join(
                    str(a.get("value", a.get("description", ""))) for a in params.get("args", []))))
            elif method == "Log.entryAdded" and params["entry"].get("level") == "error":
                errors.append("log: " + params["entry"].get("text", ""))
            elif method == "Network.requestWillBeSent":
                requests.append(params["request"]["url"])

        def call(method, **params):
            next_id[0] += 1
            ws.send(json.dumps({"id": next_id[0], "method": method, "params": params}))
            while True:
                message = json.loads(ws.recv())
                if message.get("id") == next_id[0]:
                    if "error" in message:
                        raise SystemExit("%s: %s" % (method, message["error"]))
                    return message.get("result", {})
                note(message)

        def wait_for(event):
            while True:
                message = json.loads(ws.recv())
                note(message)
                if message.get("method") == event:
                    return

        for domain in ("Runtime", "Log", "Page", "Network"):
            call(domain + ".enable")
        call("Emulation.setDeviceMetricsOverride", width=args.width, height=800,
             deviceScaleFactor=1, mobile=False)
        call("Page.navigate", url=args.url)
        wait_for("Page.loadEventFired")
        result = call("Runtime.evaluate", expression=args.probe, returnByValue=True,
                      awaitPromise=True)
        if "exceptionDetails" in result:
            errors.append("probe: " + json.dumps(result["exceptionDetails"]))
        probe = result.get("result", {}).get("value")
        metrics = call("Page.getLayoutMetrics")
        height = min(int(metrics["cssContentSize"]["height"]) + 1, 6000)
        call("Emulation.setDeviceMetricsOverride", width=args.width, height=height,
             deviceScaleFactor=1, mobile=False)
        shot = call("Page.captureScreenshot", format="png")
        with open(args.screenshot, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        # Messages that arrived with the last answers.
        ws.settimeout(0.3)
        try:
            while True:
                note(json.loads(ws.recv()))
        except (websocket.WebSocketTimeoutException, TimeoutError):
            pass
        ws.close()
        page_address = args.url.split("#")[0]
        others = [r for r in requests if r.split("#")[0] != page_address]
        print(json.dumps({"probe": probe, "errors": errors, "requests": others}))
    finally:
        browser.terminate()
        try:
            browser.wait(timeout=20)
        except subprocess.TimeoutExpired:
            browser.kill()
            browser.wait()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
