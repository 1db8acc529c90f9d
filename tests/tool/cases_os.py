"""tavilon-info os and expand: the operating-system queries and the path macros, the OS
identity a capture records, and the Wine version matrix (the Windows build under each
version Wine emulates, recorded in expected/os-wine/; the Linux build fed each recorded
identity answers the same)."""
import json
import os
import re
import subprocess

from tool_test import check, Failure, validate

PREDICATES = [
    "IsWin32s", "IsWin9x", "IsWin95", "IsWin95BuildAbove950", "IsWin95BuildAbove1111",
    "IsWin98", "IsWin98Build2222", "IsWinMe", "IsWinMillennium", "IsWinNT", "IsWinNT4",
    "IsWin2000", "IsWin2000OrLater", "IsWinXP", "IsWinXPHome", "IsWinXPProfessional",
    "IsNTWorkstation", "IsNTServer", "IsAdministrator", "IsRemoteClient", "IsRemoteSession",
    "IsTerminalServer",
]
# What the process and its session decide, not the system's identity: left out of the
# comparison between the captured machine and its replay.
SESSION_PREDICATES = {"IsAdministrator", "IsRemoteClient", "IsRemoteSession"}
WINE_VERSIONS = ["win95", "win98", "winme", "nt40", "win2k", "winxp", "win7", "win10"]
WINE_APP_KEY = "HKCU\\Software\\Wine\\AppDefaults\\tavilon-info.exe"


def os_json(ctx, *args):
    out, _ = ctx.run_ok("os", "--format", "json", *args)
    try:
        doc = validate("os", json.loads(out.decode("utf-8")))
    except ValueError as e:
        raise Failure("os --format json is not JSON: %s" % e)
    check(sorted(doc) == sorted(["version", "predicates", "windows_directory",
                                 "system_directory", "temp_directory", "install_path"]),
          "os JSON keys: %s" % sorted(doc))
    check(sorted(doc["version"]) == sorted(["platform", "major", "minor", "build",
                                            "service_pack", "product_type", "suite_mask"]),
          "version keys: %s" % sorted(doc["version"]))
    check(list(doc["predicates"]) == PREDICATES, "predicates: %s" % list(doc["predicates"]))
    for name, value in doc["predicates"].items():
        check(isinstance(value, bool), "%s answers %r, not true or false" % (name, value))
    return doc


def identity(doc):
    """The version and the identity predicates, as the matrix compares them."""
    kept = {k: v for k, v in doc["predicates"].items() if k not in SESSION_PREDICATES}
    return (json.dumps({"version": doc["version"], "predicates": kept}, indent=2,
                       sort_keys=False) + "\n").encode("utf-8")


def case_os(ctx):
    doc = os_json(ctx)
    v, p = doc["version"], doc["predicates"]
    # The answers hang together whatever the system is.
    check(p["IsWinNT"] == (1 if v["platform"] == 2 else 0), "IsWinNT and the platform")
    check(p["IsWin9x"] == (1 if v["platform"] == 1 else 0), "IsWin9x and the platform")
    check(p["IsWinMillennium"] == p["IsWinMe"], "IsWinMillennium is IsWinMe")
    check(p["IsNTWorkstation"] + p["IsNTServer"] <= 1, "never workstation and server")
    if v["platform"] == 2 and v["major"] >= 6:
        check(p["IsWinXP"] == 0, "a %d.%d system is not XP" % (v["major"], v["minor"]))
    check(doc["system_directory"].lower().startswith(doc["windows_directory"].lower() + "\\"),
          "the system folder lies in the Windows folder")
    check(doc["temp_directory"].endswith("\\"), "the temporary folder ends with a backslash")
    out, err = ctx.run_ok("os")
    text = out.decode("utf-8")
    for name in PREDICATES:
        check(re.search(r"^  %s +[01]$" % name, text, re.M), "text names %s" % name)
    check("Windows folder    " + doc["windows_directory"] in text, "text shows the folder")
    check(err == "", "os writes nothing to stderr: %r" % err)
    rc, out, err = ctx.run("os", "--format", "stored")
    check(rc == 2 and out == b"", "os --format stored: exit %d" % rc)


def registry_file(ctx, name, text):
    path = ctx.temp(name)
    with open(path, "wb") as f:
        f.write(text.encode("cp932"))
    return path


WIN98_REG = ("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\r\n"
             "\"VersionNumber\"=\"4.10.2222\"\r\n\"SubVersionNumber\"=\" A \"\r\n"
             "\"SystemRoot\"=\"C:\\\\WINDOWS\"\r\n\r\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Veltran\\Kelvoran]\r\n"
             "\"InstallPath\"=\"D:\\\\Kelvoran\"\r\n")


def case_os_registry(ctx):
    """Linux: the version identity from the registry store, and its capture replayed."""
    reg = registry_file(ctx, "win98.reg", WIN98_REG)
    doc = os_json(ctx, "--registry", reg)
    check(doc["version"]["platform"] == 1 and doc["version"]["minor"] == 10 and
          doc["version"]["build"] == 2222, "a 98 identity: %s" % doc["version"])
    check(doc["predicates"]["IsWin98"] == 1 and doc["predicates"]["IsWin98Build2222"] == 1,
          "IsWin98 and IsWin98Build2222")
    check(doc["predicates"]["IsAdministrator"] == 0, "the 95/98/Me family has no administrator")
    check(doc["windows_directory"] == "C:\\WINDOWS" and
          doc["system_directory"] == "C:\\WINDOWS\\SYSTEM", "the 98 folders")
    check(doc["install_path"] == "D:\\Kelvoran", "the install path from the product's key")
    folder = ctx.temp("cap98")
    ctx.run_ok("capture", ctx.path(folder), "--registry", reg,
               "--smbios", os.path.join(ctx.samples, "smbios.bin"))
    check(os.path.exists(os.path.join(folder, "os.reg")), "the capture holds os.reg")
    replay = os_json(ctx, "--machine", folder)
    check(identity(replay) == identity(doc), "the capture replays the identity")
    check(replay["install_path"] == doc["install_path"], "and the install path")
    # Without any registry data: the documented default.
    default = os_json(ctx)
    check(default["version"] == {"platform": 2, "major": 6, "minor": 2, "build": 9200,
                                 "service_pack": "", "product_type": 1, "suite_mask": 0},
          "the default identity: %s" % default["version"])


def wine_reg(ctx, *args):
    done = subprocess.run(ctx.emulator[:1] + ["reg"] + list(args), stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    return done.returncode


def case_os_wine_matrix(ctx):
    """Windows build: each version Wine emulates answers as recorded, and its capture holds
    the recorded identity."""
    check(ctx.emulator, "the matrix runs under Wine")
    try:
        for version in WINE_VERSIONS:
            check(wine_reg(ctx, "add", WINE_APP_KEY, "/v", "Version", "/d", version, "/f") == 0,
                  "wine reg add %s" % version)
            doc = os_json(ctx)
            ctx.compare_expected("os-wine/%s.json" % version, identity(doc))
            folder = ctx.temp("capture-" + version)
            ctx.run_ok("capture", ctx.path(folder), "--machine", ctx.path(ctx.samples))
            with open(os.path.join(folder, "os.reg"), "rb") as f:
                ctx.compare_expected("os-wine/%s.reg" % version, f.read())
    finally:
        wine_reg(ctx, "delete", WINE_APP_KEY, "/f")


def case_os_wine_replay(ctx):
    """Linux build: the identity recorded under each Wine version replays the same answers."""
    for version in WINE_VERSIONS:
        folder = ctx.temp("replay-" + version)
        os.makedirs(folder)
        with open(os.path.join(ctx.expected, "os-wine", version + ".reg"), "rb") as a, \
                open(os.path.join(folder, "os.reg"), "wb") as b:
            b.write(a.read())
        doc = os_json(ctx, "--machine", folder)
        with open(os.path.join(ctx.expected, "os-wine", version + ".json"), "rb") as f:
            want = f.read()
        check(identity(doc) == want, "%s: the replay answers\n%s\nthe recorded system\n%s"
              % (version, identity(doc).decode(), want.decode()))


def case_expand(ctx):
    env = "TAVILON_EXPAND_TEST"
    os.environ[env] = "C:\\T"
    try:
        out, _ = ctx.run_ok("expand", "$(ENV_%s)\\x" % env, "$(UNKNOWN)\\bin", "a$(FOO)",
                            "$(ENV_TAVILON_UNSET_X)")
        check(out.decode("utf-8").splitlines() ==
              ["C:\\T\\x", "bin", "a$(FOO)", "%TAVILON_UNSET_X%"], "expand: %r" % out)
        out, _ = ctx.run_ok("expand", "--format", "json", "$(ENV_%s)" % env, "$(WINDIR)")
        doc = validate("expand", json.loads(out.decode("utf-8")))
        osdoc = os_json(ctx)
        check(doc == [{"text": "$(ENV_%s)" % env, "expanded": "C:\\T"},
                      {"text": "$(WINDIR)", "expanded": osdoc["windows_directory"]}],
              "expand JSON: %r" % doc)
        # Every macro of a text expands, however many it holds.
        out, _ = ctx.run_ok("expand", "$(WINDIR);" * 300)
        check(out.decode("utf-8") == (osdoc["windows_directory"] + ";") * 300 + "\n",
              "300 macros: %r" % out[:200])
        # A value that holds its own macro is stopped by the bound, and that is said.
        os.environ[env] = "$(ENV_%s)x" % env
        for args in (["$(ENV_%s)" % env], ["$(WINDIR)", "a$(ENV_%s)" % env, "--format", "json"]):
            rc, out, err = ctx.run("expand", *args)
            check(rc == 1, "%s: exit %d, stderr %r" % (args, rc, err))
            check(re.match(r'tavilon-info: ".*\$\(ENV_%s\)": the expansion was stopped after '
                           r'257 rounds \(a value expands to a text holding its own macro\)\n$' % env,
                           err), "%s: stderr %r" % (args, err))
            check(out == b"", "%s: nothing on stdout, got %r" % (args, out[:80]))
    finally:
        del os.environ[env]
    rc, out, err = ctx.run("expand")
    check(rc == 2 and re.match(r"tavilon-info: expand needs TEXT", err), "expand alone: %r" % err)


def case_expand_files(ctx):
    """Linux: registry macros from --registry, INI macros through --drive."""
    reg = registry_file(ctx, "expand.reg", WIN98_REG +
                        "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\r\n\"Serial\"=\"12-34-56\"\r\n")
    ini = ctx.temp("drive")
    os.makedirs(os.path.join(ini, "Apps"))
    with open(os.path.join(ini, "Apps", "App.ini"), "wb") as f:
        f.write(b"[Main]\r\nDir = C:\\Apps\\X \r\n")
    # --drive takes one value: the texts may follow it.
    out, _ = ctx.run_ok("expand", "$(QKTXR)\\bin", "--drive", "Q=" + ini,
                        "$(REGEX_#_HKLM#SOFTWARE\\X#Serial#-)",
                        "$(INIEX_|_q:\\apps\\app.INI|main|DIR)",
                        "$(REG_HKLM_SOFTWARE\\Missing_V)\\x", "--registry", reg)
    check(out.decode("utf-8").splitlines() ==
          ["D:\\Kelvoran\\bin", "123456", "C:\\Apps\\X", "%NOTFOUND%x"], "expand: %r" % out)


def case_drive_windows(ctx):
    rc, out, err = ctx.run("expand", "x", "--drive", "Q=.")
    check(rc == 2 and "--drive is not available on Windows" in err, "--drive on Windows: %r" % err)
    rc, out, err = ctx.run("os", "--registry", ctx.path(os.path.join(ctx.samples, "registry.reg")))
    check(rc == 2 and "--registry is not available on Windows" in err, "--registry: %r" % err)


CASES = {
    "os": case_os,
    "os-registry": case_os_registry,
    "os-wine-matrix": case_os_wine_matrix,
    "os-wine-replay": case_os_wine_replay,
    "expand": case_expand,
    "expand-files": case_expand_files,
    "drive-windows": case_drive_windows,
}
