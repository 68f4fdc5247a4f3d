#!/usr/bin/env python3
"""Renders the installer's skin: every SVG of resources/skin/ to the PNG or ICO resource the
table resources/skin/skin.tsv lists, then the resource script fragment and a contact sheet.

The build fails (exit 1, one line per problem) when an image does not come out at the size
and frame layout the table gives, when a stretched band of a three- or nine-part image
holds detail that stretching would smear, when a font the drawings name is missing, or
when the ids in src/data/resource_ids.h and the table disagree.

  render_skin.py --table T --header H --out DIR --rc FILE --sheet FILE
                 [--rsvg PATH] [--optipng PATH | --no-optipng]
"""

import argparse
import concurrent.futures
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

import skin_png
import skin_sheet

COLUMNS = ("id", "name", "kind", "file", "width", "height", "frames", "slicing", "notes")
# The larger scales (percent) every PNG is drawn at besides its own size, for high-DPI
# screens; the installer takes the one its screen reaches. Each is a resource of its own type.
SCALES = (125, 150, 200)
KINDS = ("PNG", "ICON")
# Largest difference per colour channel still counted as "the same colour" in a stretched band.
BAND_TOLERANCE = 1


class SkinError(Exception):
    pass


class Row:
    """One image of the table; raises ValueError for a malformed row."""

    def __init__(self, fields):
        values = dict(zip(COLUMNS, fields))
        self.id = int(values["id"])
        self.name = values["name"]
        self.kind = values["kind"]
        self.file = values["file"]
        self.frames = int(values["frames"])
        self.notes = values.get("notes", "")
        if self.kind not in KINDS:
            raise ValueError(f"kind must be one of {', '.join(KINDS)}")
        if self.kind == "ICON":
            self.sizes = [int(s) for s in values["width"].split(",")]
            if values["height"].split(",") != values["width"].split(","):
                raise ValueError("an icon's width and height must list the same sizes")
            self.width = self.height = None
        else:
            self.width = int(values["width"])
            self.height = int(values["height"])
        self.slicings = parse_slicing(values["slicing"])

    @property
    def macro(self):
        return f"BW_RES_{self.kind}_{self.name}"

    @property
    def output_name(self):
        return f"{self.id}.{'ico' if self.kind == 'ICON' else 'png'}"

    def frame_size(self):
        return self.width // self.frames, self.height

    def scaled_output_name(self, scale):
        return f"{self.id}-{scale}.png"


def scaled(length, scale):
    """A length of the table at `scale` percent, rounded half up: the installer's rule."""
    return (length * scale + 50) // 100


class ScaledRow:
    """The view of a row at another scale that the checks need: frames of the scaled size,
    the slicing lengths scaled alike."""

    def __init__(self, row, scale):
        fw, fh = row.frame_size()
        self.id = row.id
        self.file = f"{row.file} at {scale} %"
        self.frames = row.frames
        self._frame = (scaled(fw, scale), scaled(fh, scale))
        self.slicings = [(shape, [scaled(n, scale) for n in numbers])
                         for shape, numbers in row.slicings]

    def frame_size(self):
        return self._frame


def parse_slicing(text):
    """'plain', 'three L R', 'nine X1 X2 Y1 Y2', several joined by ';' (one per way drawn)."""
    result = []
    for part in text.split(";"):
        words = part.split()
        if not words or words[0] in ("plain", "-"):
            continue
        shape, numbers = words[0], words[1:]
        expected = {"three": 2, "nine": 4}.get(shape)
        if expected is None or len(numbers) != expected:
            raise ValueError(f"slicing '{part.strip()}' is not 'plain', 'three L R' or "
                             "'nine X1 X2 Y1 Y2'")
        result.append((shape, [int(n) for n in numbers]))
    return result


def read_table(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, text in enumerate(f, 1):
            text = text.rstrip("\n")
            if not text.strip() or text.lstrip().startswith("#"):
                continue
            fields = text.split("\t")
            if len(fields) < len(COLUMNS) - 1:
                raise SkinError(f"{path}:{number}: {len(fields)} tab-separated columns, "
                                f"expected {len(COLUMNS)} ({', '.join(COLUMNS)})")
            try:
                rows.append(Row(fields))
            except ValueError as e:
                raise SkinError(f"{path}:{number}: {e}") from e
    ids = [r.id for r in rows]
    twice = sorted({i for i in ids if ids.count(i) > 1})
    if twice:
        raise SkinError(f"{path}: ids listed twice: {', '.join(map(str, twice))}")
    return rows


def check_header(rows, header_path):
    """The header's BW_RES_PNG_* / BW_RES_ICON_* macros must be exactly the table's rows."""
    with open(header_path, encoding="utf-8") as f:
        text = f.read()
    found = {}
    for name, value in re.findall(r"^\s*#define\s+(BW_RES_(?:PNG|ICON)_\w+)\s+(\d+)", text, re.M):
        found[name] = int(value)
    wanted = {r.macro: r.id for r in rows}
    problems = []
    for name, value in sorted(wanted.items(), key=lambda kv: kv[1]):
        if name not in found:
            problems.append(f"{header_path} lacks '#define {name} {value}' (skin.tsv has it)")
        elif found[name] != value:
            problems.append(f"{header_path} defines {name} as {found[name]}, skin.tsv as {value}")
    for name, value in sorted(found.items(), key=lambda kv: kv[1]):
        if name not in wanted:
            problems.append(f"{header_path} defines {name} {value}, which skin.tsv does not list")
    return problems


def check_fonts(source_dir):
    """Every font family a drawing names must be installed, or rsvg-convert would quietly
    fall back to another face and change the artwork."""
    families = set()
    for path in sorted(glob.glob(os.path.join(source_dir, "*.svg"))):
        with open(path, encoding="utf-8") as f:
            for family in re.findall(r"font-family\s*[=:]\s*[\"']?([^\"';,]+)", f.read()):
                families.add(family.strip())
    if not families:
        return []
    fc_match = shutil.which("fc-match")
    if not fc_match:
        return ["fc-match not found (package fontconfig): cannot check the fonts "
                f"{', '.join(sorted(families))}"]
    problems = []
    for family in sorted(families):
        got = subprocess.run([fc_match, "-f", "%{family}", family], capture_output=True,
                             text=True).stdout
        if family.lower() not in [g.strip().lower() for g in got.split(",")]:
            problems.append(f"font '{family}' is not installed (fontconfig offers '{got}'); "
                            "tools/deps.sh installs the skin's fonts")
    return problems


def render(rsvg, source, size=None):
    args = [rsvg]
    if size:
        args += ["-w", str(size), "-h", str(size)]
    result = subprocess.run(args + [source], capture_output=True)
    if result.returncode != 0 or not result.stdout:
        raise SkinError(f"rsvg-convert failed on {source}: {result.stderr.decode().strip()}")
    return result.stdout


def optimise(optipng, data):
    if not optipng:
        return data
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "image.png")
        with open(path, "wb") as f:
            f.write(data)
        # Recompression only: colour type and bit depth stay as drawn (RGB or RGBA), the forms
        # every GDI+ decodes alike, and palette reduction saves nothing on this artwork.
        subprocess.run([optipng, "-quiet", "-o2", "-nc", "-nb", "-np", "-strip", "all", path],
                       check=True)
        with open(path, "rb") as f:
            return f.read()


def _same(a, b):
    return all(abs(x - y) <= BAND_TOLERANCE for x, y in zip(a, b))


def _uniform(values):
    return all(_same(values[0], v) for v in values[1:])


def stretched_band_problems(row, image):
    """Detail inside a stretched band: three-part middles must be the same along each row,
    nine-part edges along their stretched direction, nine-part centres flat."""
    problems = []
    fw, fh = row.frame_size()
    where = f"{row.id} ({row.file})"
    for shape, numbers in row.slicings:
        for frame in range(row.frames):
            sx = frame * fw
            if shape == "three":
                left, right_from = numbers
                if not 0 < left <= right_from <= fw:
                    return [f"{where}: three-part caps {left}, {right_from} do not fit a "
                            f"{fw}-pixel frame"]
                for y in range(fh):
                    if not _uniform(image.row(y, sx + left, sx + right_from)):
                        problems.append(f"{where}: frame {frame}, row {y} changes inside the "
                                        f"stretched middle (x {left}-{right_from})")
                        break
                continue
            x1, x2, y1, y2 = numbers
            if not (0 <= x1 <= x2 <= fw and 0 <= y1 <= y2 <= fh):
                return [f"{where}: nine-part slices {numbers} do not fit a {fw} x {fh} frame"]
            for y in range(fh):  # top edge, centre and bottom edge stretch across
                if x2 > x1 and not _uniform(image.row(y, sx + x1, sx + x2)):
                    problems.append(f"{where}: frame {frame}, row {y} changes inside the "
                                    f"stretched columns {x1}-{x2}")
                    break
            for x in range(fw):  # left edge, centre and right edge stretch down
                if y2 > y1 and not _uniform(image.column(sx + x, y1, y2)):
                    problems.append(f"{where}: frame {frame}, column {x} changes inside the "
                                    f"stretched rows {y1}-{y2}")
                    break
    return problems


def render_scaled(rsvg, source, row, scale):
    """The image at `scale` percent, frame by frame: each frame drawn to its scaled size on
    its own, so that frames stay equal and whole where the scaled width has a fraction."""
    fw, fh = row.frame_size()
    sw, sh = scaled(fw, scale), scaled(fh, scale)
    if row.frames == 1:
        return render_frame(rsvg, source, fw, fh, sw, sh, 0, scale)
    frames = []
    for frame in range(row.frames):
        frames.append(skin_png.decode_png(render_frame(rsvg, source, fw, fh, sw, sh, frame,
                                                       scale)))
    return skin_png.encode_png(skin_png.join_frames(frames))


def render_frame(rsvg, source, fw, fh, sw, sh, frame, scale):
    """Frame `frame` (fw x fh in the drawing) drawn sw x sh pixels."""
    args = [rsvg, "-x", repr(sw / fw), "-y", repr(sh / fh), f"--page-width={sw}px",
            f"--page-height={sh}px", f"--left={-frame * sw}px", "--top=0", source]
    result = subprocess.run(args, capture_output=True)
    if result.returncode != 0 or not result.stdout:
        raise SkinError(f"rsvg-convert failed on {source} at {scale} %: "
                        f"{result.stderr.decode().strip()}")
    width, height, _, _ = skin_png.png_header(result.stdout)
    if (width, height) != (sw, sh):
        raise SkinError(f"{source} at {scale} % renders {width} x {height}, not {sw} x {sh}")
    return result.stdout


def build_png(row, source_dir, rsvg, optipng):
    source = os.path.join(source_dir, row.file)
    data = render(rsvg, source)
    width, height, _, _ = skin_png.png_header(data)
    where = f"{row.id} ({row.file})"
    if (width, height) != (row.width, row.height):
        return None, [f"{where} renders {width} x {height}, skin.tsv says "
                      f"{row.width} x {row.height}"]
    if row.frames < 1 or width % row.frames:
        return None, [f"{where}: {width} pixels do not split into {row.frames} equal frames"]
    problems = stretched_band_problems(row, skin_png.decode_png(data))
    scaled_images = {}
    for scale in SCALES:
        image = render_scaled(rsvg, source, row, scale)
        problems += stretched_band_problems(ScaledRow(row, scale), skin_png.decode_png(image))
        scaled_images[scale] = optimise(optipng, image)
    return optimise(optipng, data), problems, scaled_images


def icon_source(source_dir, file, size):
    stem, ext = os.path.splitext(file)
    special = os.path.join(source_dir, f"{stem}-{size}{ext}")
    return special if os.path.exists(special) else os.path.join(source_dir, file)


def build_icon(row, source_dir, rsvg, optipng):
    entries = []
    problems = []
    for size in row.sizes:
        source = icon_source(source_dir, row.file, size)
        data = render(rsvg, source, size)
        got = skin_png.png_header(data)[:2]
        if got != (size, size):
            problems.append(f"{row.id} ({os.path.basename(source)}) renders {got[0]} x {got[1]} "
                            f"for the {size}-pixel icon")
        entries.append((size, data))
    # The small sizes become DIBs from the plain rendering; only the PNG-stored one and the
    # previews take the optimised form.
    optimised = [(size, optimise(optipng, data)) for size, data in entries]
    ico = skin_png.build_ico([(s, o if s >= 256 else d)
                              for (s, d), (_, o) in zip(entries, optimised)])
    return ico, problems, optimised


def rc_fragment(rows, out_dir):
    lines = ["// Generated from resources/skin/skin.tsv by tools/render_skin.py; do not edit."]
    for row in rows:
        path = os.path.join(out_dir, row.output_name).replace("\\", "/")
        lines.append(f'{row.id} {row.kind} "{path}"')
        if row.kind == "PNG":
            for scale in SCALES:
                path = os.path.join(out_dir, row.scaled_output_name(scale)).replace("\\", "/")
                lines.append(f'{row.id} PNG{scale} "{path}"')
    return ("\n".join(lines) + "\n").encode()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--table", required=True)
    parser.add_argument("--header", required=True)
    parser.add_argument("--out", required=True, help="folder for <id>.png and <id>.ico")
    parser.add_argument("--rc", required=True)
    parser.add_argument("--sheet", required=True)
    parser.add_argument("--rsvg", default=shutil.which("rsvg-convert"))
    parser.add_argument("--optipng", default=shutil.which("optipng"))
    parser.add_argument("--no-optipng", action="store_true", help="keep PNGs as drawn")
    args = parser.parse_args()
    if args.no_optipng:
        args.optipng = None

    try:
        rows = read_table(args.table)
    except SkinError as e:
        print(f"skin: {e}", file=sys.stderr)
        return 1
    if not args.rsvg:
        print("skin: rsvg-convert not found (package librsvg2-bin; tools/deps.sh installs it)",
              file=sys.stderr)
        return 1
    source_dir = os.path.dirname(os.path.abspath(args.table))
    sources = sorted({os.path.join(source_dir, r.file) for r in rows})
    problems = check_header(rows, args.header)
    missing = [s for s in sources if not os.path.exists(s)]
    problems += [f"{s} is missing (named in skin.tsv)" for s in missing]
    problems += check_fonts(source_dir)
    if problems:
        for p in problems:
            print(f"skin: {p}", file=sys.stderr)
        return 1

    os.makedirs(args.out, exist_ok=True)
    outputs = {}  # id -> bytes of the resource file
    scaled_outputs = {}  # id -> {scale: bytes of the PNG at that scale}
    previews = {}  # id -> PNG bytes shown on the sheet (icons: each size)

    def work(row):
        if row.kind == "ICON":
            ico, probs, entries = build_icon(row, source_dir, args.rsvg, args.optipng)
            return row, ico, probs, entries
        png, probs, *more = build_png(row, source_dir, args.rsvg, args.optipng)
        if more:
            scaled_outputs[row.id] = more[0]
        return row, png, probs, [(None, png)] if png else []

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        try:
            results = list(pool.map(work, rows))
        except (SkinError, skin_png.PngError, subprocess.CalledProcessError) as e:
            print(f"skin: {e}", file=sys.stderr)
            return 1
    for row, data, probs, entries in results:
        problems += probs
        if data:
            outputs[row.id] = data
            previews[row.id] = entries
    if problems:
        for p in problems:
            print(f"skin: {p}", file=sys.stderr)
        return 1

    for row in rows:
        with open(os.path.join(args.out, row.output_name), "wb") as f:
            f.write(outputs[row.id])
        for scale, data in scaled_outputs.get(row.id, {}).items():
            with open(os.path.join(args.out, row.scaled_output_name(scale)), "wb") as f:
                f.write(data)
    with open(args.rc, "wb") as f:
        f.write(rc_fragment(rows, os.path.abspath(args.out)))
    sheet_svg = skin_sheet.contact_sheet(rows, previews)
    result = subprocess.run([args.rsvg, "-o", args.sheet], input=sheet_svg.encode(),
                            capture_output=True)
    if result.returncode != 0:
        print(f"skin: the contact sheet did not render: {result.stderr.decode().strip()}",
              file=sys.stderr)
        return 1
    total = sum(len(d) for d in outputs.values())
    print(f"skin: {len(rows)} images, {total} bytes; sheet {args.sheet}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
