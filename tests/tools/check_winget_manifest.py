"""check_winget_manifest.py <writer> <Setup.exe> <schemas dir>

Runs the manifest writer of scripts/build on the built program, as a release does, and
checks what it wrote: three files that winget's own JSON schemas of that version accept
(Debian's python3-jsonschema and python3-yaml: run with /usr/bin/python3), one package
identity across them, the SHA-256 of the very program, the switches of its unattended
modes, and every code but 0 that Setup ends with.
"""
import hashlib
import json
import os
import subprocess
import sys
import tempfile

import jsonschema
import yaml

IDENTIFIER = "QuindleSoftware.Tavlo"
URL = "https://downloads.example/tavlo/3.0.57/Setup.exe"
FILES = {
    "version": IDENTIFIER + ".yaml",
    "installer": IDENTIFIER + ".installer.yaml",
    "defaultLocale": IDENTIFIER + ".locale.en-US.yaml",
}
SCHEMAS = {
    "version": "manifest.version.1.10.0.json",
    "installer": "manifest.installer.1.10.0.json",
    "defaultLocale": "manifest.defaultLocale.1.10.0.json",
}
EXIT_CODES = {3010, 1602, 1603, 1618, 1622, 1638, 1639, 112, 32}


def check(condition, what):
    if not condition:
        sys.exit("manifest: " + what)


def main():
    writer, program, schemas = sys.argv[1:]
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([sys.executable, writer, program, URL, out], check=True)
        check(sorted(os.listdir(out)) == sorted(FILES.values()), "files: %s" % os.listdir(out))
        manifests = {}
        for kind, name in FILES.items():
            with open(os.path.join(out, name), encoding="utf-8") as text:
                manifest = yaml.safe_load(text)
            with open(os.path.join(schemas, SCHEMAS[kind]), encoding="utf-8") as text:
                schema = json.load(text)
            jsonschema.validators.validator_for(schema)(schema).validate(manifest)
            check(manifest["ManifestType"] == kind and manifest["ManifestVersion"] == "1.10.0",
                  name + " is no " + kind + " manifest of 1.10.0")
            check(manifest["PackageIdentifier"] == IDENTIFIER and
                  manifest["PackageVersion"] == "3.0.57", name + ": another package")
            manifests[kind] = manifest

    installer = manifests["installer"]
    with open(program, "rb") as built:
        digest = hashlib.sha256(built.read()).hexdigest()
    # One program, two installers: for all users it runs as its invoker and starts itself
    # with administrator rights; for the user alone it must not run elevated.
    scopes = {"machine": ("/ALLUSERS", "elevatesSelf"),
              "user": ("/CURRENTUSER", "elevationProhibited")}
    entries = installer["Installers"]
    check(sorted(entry["Scope"] for entry in entries) == sorted(scopes), "one installer a scope")
    for entry in entries:
        switch, elevation = scopes[entry["Scope"]]
        check(entry["Architecture"] == "x86", "x86 installers")
        check(entry["InstallerUrl"] == URL, "the URL")
        check(entry["InstallerSha256"].lower() == digest, "the SHA-256 is not the program's")
        check(entry.get("ElevationRequirement") == elevation, "elevation of " + entry["Scope"])
        check(entry["InstallerSwitches"] == {
            "Interactive": switch, "Silent": "/S " + switch,
            "SilentWithProgress": "/P " + switch, "InstallLocation": "/D=<INSTALLPATH>",
            "Log": '/LOG="<LOGPATH>"'}, "switches of " + entry["Scope"])
    check(installer["InstallerType"] == "exe" and "Scope" not in installer, "type, scope")
    check(installer["InstallModes"] == ["interactive", "silent", "silentWithProgress"], "modes")
    codes = {code["InstallerReturnCode"] for code in installer["ExpectedReturnCodes"]}
    check(codes == EXIT_CODES, "return codes %s" % sorted(codes))
    check(installer["AppsAndFeaturesEntries"] == [{
        "DisplayName": "Tavlo", "Publisher": "Quindle Software", "DisplayVersion": "3.0.57",
        "ProductCode": "Tavlo", "InstallerType": "exe"}], "the Uninstall entry")
    check(manifests["version"]["DefaultLocale"] == "en-US", "default locale")
    print("manifest: three files valid for", program, "sha256", digest)


if __name__ == "__main__":
    main()
