#!/usr/bin/python3
"""Times the map renderer against Mapnik on the same view.

    bench/mapnik_compare.py MAPBENCH FOLDER [--passes N] [--png FILE] [mapbench view options ...]

Runs `mapbench` on the data folder (labels left out, as Mapnik draws no text), takes the geometry
it drew as GeoJSON in degrees, and renders that with python3-mapnik at the same box and size: a
symbolizer per class and style, our line widths and colours, round caps and joins, the cased
roads as a casing pass under a centre pass. Prints both medians and their ratio (goal: mapbench
faster than Mapnik). Without python3-mapnik it says so and exits 0.
"""
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

try:
    import mapnik
except ImportError:
    print("mapnik_compare: python3-mapnik is not installed; the Mapnik comparison is skipped")
    sys.exit(0)


def usage():
    print(__doc__.strip().splitlines()[2], file=sys.stderr)
    sys.exit(2)


def parse_args(argv):
    if len(argv) < 3:
        usage()
    mapbench, folder, rest = argv[1], argv[2], argv[3:]
    passes, png, view = 20, None, []
    i = 0
    while i < len(rest):
        if rest[i] == "--passes" and i + 1 < len(rest):
            passes = max(1, int(rest[i + 1]))
            i += 2
        elif rest[i] == "--png" and i + 1 < len(rest):
            png = rest[i + 1]
            i += 2
        else:
            view.append(rest[i])
            i += 1
    return mapbench, folder, passes, png, view


def run_mapbench(mapbench, folder, passes, view, export):
    cmd = [mapbench, folder, "--no-labels", "--no-replay", "--passes", str(passes), "--export", export] + view
    env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    out = subprocess.run(cmd, env=env, capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit("mapnik_compare: mapbench failed: " + out.stderr.strip())
    m = re.search(r"^pass\s+median ([0-9.]+) ms", out.stdout, re.M)
    if not m:
        sys.exit("mapnik_compare: no pass time in mapbench's output:\n" + out.stdout)
    return float(m.group(1)), out.stdout


def colour(text):
    return mapnik.Color(text)


def line(stroke, width, dash=0):
    s = mapnik.LineSymbolizer()
    s.stroke = colour(stroke)
    s.stroke_width = float(max(width, 1))
    s.stroke_linecap = mapnik.stroke_linecap.ROUND_CAP
    s.stroke_linejoin = mapnik.stroke_linejoin.ROUND_JOIN
    if dash:
        # Dashes of a pixel and gaps of a pixel (GDI's styled one-pixel pens as the renderer draws them).
        s.stroke_dasharray = [(1.0, 1.0)] if dash == 1 else [(4.0, 4.0)]
    return s


def area(fill):
    s = mapnik.PolygonSymbolizer()
    s.fill = colour(fill)
    return s


def build_map(collection, folder):
    width, height = collection["size"]
    west, south, east, north = collection["bbox"]
    m = mapnik.Map(width, height, "+proj=longlat +datum=WGS84 +no_defs")
    m.background = mapnik.Color("white")
    stages = {0: [], 1: [], 2: []}
    for f in collection["features"]:
        stages[f["properties"]["stage"]].append(f)
    # The cased roads draw in class order, as the renderer's queue does.
    stages[1].sort(key=lambda f: f["properties"]["cls"])

    def symbol_key(p):
        if p["kind"] == "area":
            return ("area", p["fill"])
        if p["kind"] == "cased":
            return ("cased", p["casing"], p["casingWidth"], p["centre"], p["centreWidth"])
        return ("line", p["stroke"], p["width"], p.get("dash", 0))

    keys = {}
    for stage, features in stages.items():
        for f in features:
            k = symbol_key(f["properties"])
            f["properties"]["sym"] = keys.setdefault(k, len(keys))
        path = os.path.join(folder, "stage%d.geojson" % stage)
        with open(path, "w") as out:
            json.dump({"type": "FeatureCollection", "features": features}, out)
        if not features:
            continue
        if stage == 1:
            casing, centre = mapnik.Style(), mapnik.Style()
            for k, n in keys.items():
                if k[0] != "cased":
                    continue
                for style, sym in ((casing, line(k[1], k[2])), (centre, line(k[3], k[4]))):
                    r = mapnik.Rule()
                    r.filter = mapnik.Expression("[sym] = %d" % n)
                    r.symbols.append(sym)
                    style.rules.append(r)
            m.append_style("casing", casing)
            m.append_style("centre", centre)
            names = ["casing", "centre"]
        else:
            style = mapnik.Style()
            for k, n in keys.items():
                if k[0] == "cased":
                    continue
                r = mapnik.Rule()
                r.filter = mapnik.Expression("[sym] = %d" % n)
                r.symbols.append(area(k[1]) if k[0] == "area" else line(k[1], k[2], k[3]))
                style.rules.append(r)
            m.append_style("stage%d" % stage, style)
            names = ["stage%d" % stage]
        layer = mapnik.Layer("stage%d" % stage, "+proj=longlat +datum=WGS84 +no_defs")
        layer.datasource = mapnik.Datasource(type="geojson", file=path)
        for n in names:
            layer.styles.append(n)
        m.layers.append(layer)
    m.zoom_to_box(mapnik.Box2d(west, south, east, north))
    return m


def main():
    mapbench, folder, passes, png, view = parse_args(sys.argv)
    with tempfile.TemporaryDirectory() as work:
        export = os.path.join(work, "drawn.geojson")
        ours, report = run_mapbench(mapbench, folder, passes, view, export)
        with open(export) as f:
            collection = json.load(f)
        m = build_map(collection, work)
        image = mapnik.Image(m.width, m.height)
        mapnik.render(m, image)  # warm-up: the datasources read their files
        times = []
        for _ in range(passes):
            t = time.perf_counter()
            mapnik.render(m, image)
            times.append(time.perf_counter() - t)
        if png:
            image.save(png, "png")
    theirs = statistics.median(times) * 1000
    print(report.rstrip())
    print("mapnik      %d features, median %.2f ms over %d passes" % (len(collection["features"]), theirs, passes))
    print("ratio       mapbench / mapnik = %.2f (goal below 1)" % (ours / theirs if theirs > 0 else 0))


if __name__ == "__main__":
    main()
