"""Lays out the web site beside the game's .js and .wasm: the page, the manifest, the icons, the
packed resources, and the service worker with the list of every file and a version made from their
contents (a new build replaces the cached game as a whole).

    make_site.py --site DIR --source host/web --data pebblewick.data --icons DIR
"""
import argparse
import hashlib
import json
import os
import shutil

ICON_SIZES = (128, 256, 512)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--icons", required=True)
    a = ap.parse_args()
    site = a.site
    os.makedirs(os.path.join(site, "icons"), exist_ok=True)
    for f in ("index.html", "page.js", "manifest.webmanifest"):
        shutil.copyfile(os.path.join(a.source, f), os.path.join(site, f))
    shutil.copyfile(a.data, os.path.join(site, "pebblewick.data"))
    for n in ICON_SIZES:
        shutil.copyfile(os.path.join(a.icons, "hicolor", f"{n}x{n}", "apps", "pebblewick.png"),
                        os.path.join(site, "icons", f"pebblewick-{n}.png"))
    files = ["./"]
    digest = hashlib.sha256()
    for root, _, names in sorted(os.walk(site)):
        for name in sorted(names):
            path = os.path.join(root, name)
            rel = os.path.relpath(path, site)
            if rel == "sw.js":
                continue
            files.append(rel)
            digest.update(rel.encode())
            with open(path, "rb") as fh:
                digest.update(hashlib.sha256(fh.read()).digest())
    with open(os.path.join(a.source, "sw.js")) as fh:
        worker = fh.read()
    worker = worker.replace("__VERSION__", digest.hexdigest()[:16]).replace("__FILES__", json.dumps(files))
    with open(os.path.join(site, "sw.js"), "w") as fh:
        fh.write(worker)


if __name__ == "__main__":
    main()
