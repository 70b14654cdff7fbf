// Exports the shapes of the base map from public boundary data as plain text for `mapbuild basemap`:
//   node export.mjs OUT.txt
// Sources: the Census Bureau's 2017 cartographic state boundaries (us-atlas), Natural Earth's land
// and countries at 1:50m (world-atlas) and the larger lakes of OpenStreetMap
// (@geo-maps/earth-lakes-10km), which hold the Canadian shores of the Great Lakes that neither
// atlas has (Natural Earth counts the lakes as land, the Census states leave out their US halves).
//
// One shape a line, longitude and latitude in degrees, drawn in file order (later over earlier):
//   water|land|state CODE N x1 y1 ... xN yN   a closed ring (its first point repeated at its end);
//                                             CODE is the state's FIPS number, 0 for the others
//   border|coast 0 N x1 y1 ... xN yN          an open line: a border between two states, or the
//                                             country's outline (coast and borders with its
//                                             neighbours)
//   label CODE X Y NAME                       a state's name at a point well inside it
// Areas are cut into cells of 10 degrees, so that no ring is long and a close view draws only
// the cells it meets; only what lies in the map's region is written.
import fs from 'fs';
import * as topojson from 'topojson-client';
import { presimplify, simplify } from 'topojson-simplify';
import polygonClipping from 'polygon-clipping';
import polylabel from 'polylabel';
import { createRequire } from 'module';

const require = createRequire(import.meta.url);
const out = process.argv[2];
if (!out) {
  console.error('usage: node export.mjs OUT.txt');
  process.exit(2);
}

// The region of the map's North American data, and the smallest triangle (in square degrees)
// that simplification keeps: about what one pixel shows at 25 miles per inch.
const region = { west: -175, east: -48, south: 1, north: 85 };
const minTriangle = 2e-5;
const cell = 10;
const minLakeKm2 = 1000;

const usAtlas = require('us-atlas/states-10m.json');
const landAtlas = require('world-atlas/land-50m.json');
const countryAtlas = require('world-atlas/countries-50m.json');
const lakeData = require('@geo-maps/earth-lakes-10km')();

const polygonsOf = g => (g.type === 'Polygon' ? [g.coordinates] : g.type === 'MultiPolygon' ? g.coordinates : []);
const simplified = t => simplify(presimplify(t), minTriangle);

function bbox(rings) {
  let w = Infinity, s = Infinity, e = -Infinity, n = -Infinity;
  for (const r of rings)
    for (const [x, y] of r) {
      w = Math.min(w, x); e = Math.max(e, x);
      s = Math.min(s, y); n = Math.max(n, y);
    }
  return { w, s, e, n };
}
const meets = (b, c) => b.w <= c.e && b.e >= c.w && b.s <= c.n && b.n >= c.s;

// Planar area in square kilometres, near enough for telling a lake from a sliver.
function areaKm2(polygon) {
  let a = 0;
  polygon.forEach((ring, k) => {
    let s = 0;
    for (let i = 0; i + 1 < ring.length; ++i) {
      const [x1, y1] = ring[i], [x2, y2] = ring[i + 1];
      s += (x1 * y2 - x2 * y1) * Math.cos(((y1 + y2) / 2) * Math.PI / 180);
    }
    a += (k === 0 ? 1 : -1) * Math.abs(s / 2);
  });
  return a * 111.32 * 111.32;
}

const lines = [];
const fmt = v => (Math.round(v * 1e5) / 1e5).toString();
function ring(kind, code, r) {
  if (r.length < 4) return;
  const pts = r.map(([x, y]) => fmt(x) + ' ' + fmt(y));
  lines.push([kind, code, r.length, ...pts].join(' '));
}

// Writes the polygons cut into the cells of the region; a hole is written as a ring of `holeKind`
// after its outline (a lake inside land, an island inside a lake), or left out when it is null.
function areas(kind, code, polygons, holeKind) {
  const cells = [];
  for (let x = region.west; x < region.east; x += cell)
    for (let y = region.south; y < region.north; y += cell)
      cells.push({ w: x, s: y, e: Math.min(x + cell, region.east), n: Math.min(y + cell, region.north) });
  const boxed = polygons.map(p => ({ p, b: bbox([p[0]]) }));
  for (const c of cells) {
    const here = boxed.filter(({ b }) => meets(b, c)).map(({ p }) => p);
    if (!here.length) continue;
    const rect = [[[c.w, c.s], [c.e, c.s], [c.e, c.n], [c.w, c.n], [c.w, c.s]]];
    for (const piece of polygonClipping.intersection(rect, here)) {
      ring(kind, code, piece[0]);
      if (holeKind) for (const hole of piece.slice(1)) ring(holeKind, 0, hole);
    }
  }
}

// Open lines, split where they leave the region.
function open(kind, multiLine) {
  const inside = ([x, y]) => x >= region.west && x <= region.east && y >= region.south && y <= region.north;
  for (const line of multiLine.coordinates) {
    let part = [];
    const flush = () => {
      if (part.length >= 2) lines.push([kind, 0, part.length, ...part.map(([x, y]) => fmt(x) + ' ' + fmt(y))].join(' '));
      part = [];
    };
    for (const p of line) {
      if (inside(p)) part.push(p);
      else flush();
    }
    flush();
  }
}

// The sea: one block over the region, the land over it.
const all = { w: region.west, s: region.south, e: region.east, n: region.north };
ring('water', 0, [[all.w, all.s], [all.e, all.s], [all.e, all.n], [all.w, all.n], [all.w, all.s]]);
const land = simplified(landAtlas);
areas('land', 0, topojson.feature(land, land.objects.land).features.flatMap(f => polygonsOf(f.geometry)), 'water');

// Lakes: the larger lakes, and what Natural Earth gives the United States that the Census states
// leave out, where it is large enough to be a lake rather than a difference of the two outlines.
const lakes = lakeData.geometries.flatMap(polygonsOf).filter(p => meets(bbox([p[0]]), all) && areaKm2(p) >= minLakeKm2);
const states = simplified(usAtlas);
const nation = topojson.feature(states, states.objects.nation).features.flatMap(f => polygonsOf(f.geometry));
const naturalUs = topojson.feature(countryAtlas, countryAtlas.objects.countries).features.find(f => f.id === '840');
const usWater = polygonClipping.difference(polygonsOf(naturalUs.geometry), nation).filter(p => areaKm2(p) >= minLakeKm2);
areas('water', 0, [...lakes, ...usWater], 'land');

// The states, their borders and the country's outline, and each state's name.
const stateFeatures = topojson.feature(states, states.objects.states).features;
for (const f of stateFeatures) areas('state', Number(f.id), polygonsOf(f.geometry), null);
open('border', topojson.mesh(states, states.objects.states, (a, b) => a !== b));
open('coast', topojson.mesh(states, states.objects.states, (a, b) => a === b));
for (const f of stateFeatures) {
  const polygons = polygonsOf(f.geometry);
  const largest = polygons.reduce((a, b) => (areaKm2(b) > areaKm2(a) ? b : a));
  const [x, y] = polylabel(largest, 0.01);
  if (meets({ w: x, e: x, s: y, n: y }, all))
    lines.push(['label', Number(f.id), fmt(x), fmt(y), f.properties.name.toUpperCase()].join(' '));
}

fs.writeFileSync(out, ['# base map: ' + lines.length + ' shapes', ...lines].join('\n') + '\n');
console.log(out + ': ' + lines.length + ' shapes');
