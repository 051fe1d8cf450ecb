# Turns a list of ships into ImageMagick -draw primitives: the hull of each
# ship as a polygon, its two engine glows as circles.
#
# Input lines: X Y LENGTH ANGLE [KIND]
#   X, Y    where the middle of the stern stands, in pixels
#   LENGTH  length of the ship in pixels
#   ANGLE   heading in degrees, counter-clockwise from pointing right
#   KIND    "cruiser" (default) or "carrier" (a bulkier transport)
# Variable `part`: "hull" prints the hulls, "engines" the glows.

function point(px, py,    x, y) {
  x = ox + (px * c - py * s) * k
  y = oy - (px * s + py * c) * k
  return sprintf("%.1f,%.1f", x, y)
}

function polygon(list,    n, i, xy, out) {
  n = split(list, xy, " ")
  out = "polygon"
  for (i = 1; i < n; i += 2) out = out " " point(xy[i], xy[i + 1])
  print out
}

BEGIN { pi = atan2(0, -1) }

NF >= 4 {
  ox = $1; oy = $2; k = $3 / 100; a = $4 * pi / 180; c = cos(a); s = sin(a)
  kind = (NF >= 5) ? $5 : "cruiser"
  if (part == "hull") {
    if (kind == "carrier") {
      polygon("0 -14 12 -16 70 -16 88 -9 100 0 88 9 70 16 12 16 0 14")
      polygon("20 -16 30 -24 55 -24 62 -16")
      polygon("20 16 30 24 55 24 62 16")
    } else {
      polygon("0 -9 22 -11 62 -6 100 0 62 6 22 11 0 9")
      polygon("8 -10 22 -24 36 -10")
      polygon("8 10 22 24 36 10")
    }
  } else {
    r = (kind == "carrier" ? 5 : 3.5) * k
    split("-5 5", ys, " ")
    for (e = 1; e <= 2; e++) {
      split(point(-1, ys[e] * (kind == "carrier" ? 1.6 : 1)), xy, ",")
      printf "circle %s,%s %.1f,%s\n", xy[1], xy[2], xy[1] + r, xy[2]
    }
  }
}
