"""The skin's contact sheet, written as one SVG for rsvg-convert to draw: the screens
composed from the images the way the windows draw them (three- and nine-part stretching
included), then every image at its own size on a checkerboard with its id and size.

The screen layouts here are a preview only: positions follow the windows' fixed layouts,
captions are set in the skin's drawing font instead of the UI font.
"""

import base64
from xml.sax.saxutils import escape

SHEET_WIDTH = 1880
MARGIN = 24
CAPTION_FONT = "DejaVu Sans"
UI_FONT = "Open Sans"


class Canvas:
    def __init__(self, rows, previews):
        self.rows = {r.id: r for r in rows}
        self.previews = previews
        self.defs = []
        self.body = []
        for row in rows:
            for size, png in previews.get(row.id, []):
                w, h = (size, size) if size else (row.width, row.height)
                ref = self.ref(row.id, size)
                data = base64.b64encode(png).decode()
                self.defs.append(f'<image id="{ref}" width="{w}" height="{h}" '
                                 f'xlink:href="data:image/png;base64,{data}"/>')

    @staticmethod
    def ref(image_id, size=None):
        return f"i{image_id}" + (f"_{size}" if size else "")

    def frame_size(self, image_id):
        row = self.rows[image_id]
        return row.width // row.frames, row.height

    # Drawing primitives, as the toolkit's bitmaps draw a frame.
    def piece(self, image_id, sx, sy, sw, sh, dx, dy, dw, dh):
        if sw <= 0 or sh <= 0 or dw <= 0 or dh <= 0:
            return
        self.body.append(f'<svg x="{dx}" y="{dy}" width="{dw}" height="{dh}" '
                         f'viewBox="{sx} {sy} {sw} {sh}" preserveAspectRatio="none">'
                         f'<use xlink:href="#{self.ref(image_id)}"/></svg>')

    def at(self, image_id, x, y, frame=0):
        fw, fh = self.frame_size(image_id)
        self.piece(image_id, frame * fw, 0, fw, fh, x, y, fw, fh)

    def three(self, image_id, left, right_from, x, y, cx, frame=0):
        fw, fh = self.frame_size(image_id)
        sx = frame * fw
        middle = cx - left - (fw - right_from)
        self.piece(image_id, sx, 0, left, fh, x, y, left, fh)
        self.piece(image_id, sx + left, 0, right_from - left, fh, x + left, y, middle, fh)
        self.piece(image_id, sx + right_from, 0, fw - right_from, fh, x + left + middle, y,
                   fw - right_from, fh)

    def nine(self, image_id, slices, x, y, cx, cy, frame=0):
        x1, x2, y1, y2 = slices
        fw, fh = self.frame_size(image_id)
        sx = frame * fw
        m = cx - x1 - (fw - x2)
        h = cy - y1 - (fh - y2)
        columns = [(sx, x1, x, x1), (sx + x1, x2 - x1, x + x1, m),
                   (sx + x2, fw - x2, x + x1 + m, fw - x2)]
        rows = [(0, y1, y, y1), (y1, y2 - y1, y + y1, h), (y2, fh - y2, y + y1 + h, fh - y2)]
        for ssy, ssh, dy, dh in rows:
            for ssx, ssw, dx, dw in columns:
                self.piece(image_id, ssx, ssy, ssw, ssh, dx, dy, dw, dh)

    def text(self, x, y, content, size=12, weight=400, colour="#505050", anchor="start",
             font=UI_FONT):
        self.body.append(f'<text x="{x}" y="{y}" font-family="{font}" font-size="{size}" '
                         f'font-weight="{weight}" fill="{colour}" text-anchor="{anchor}">'
                         f'{content}</text>')

    def group(self, x, y, width, height, draw):
        """Draws into a window-sized viewport at (x, y) that clips like a window does."""
        self.body.append(f'<svg x="{x}" y="{y}" width="{width}" height="{height}" '
                         f'viewBox="0 0 {width} {height}">')
        draw()
        self.body.append("</svg>")

    def svg(self, height):
        return ('<svg xmlns="http://www.w3.org/2000/svg" '
                'xmlns:xlink="http://www.w3.org/1999/xlink" '
                f'width="{SHEET_WIDTH}" height="{height}" viewBox="0 0 {SHEET_WIDTH} {height}">'
                '<defs><pattern id="checker" width="16" height="16" patternUnits="userSpaceOnUse">'
                '<rect width="16" height="16" fill="#D4D6D8"/>'
                '<rect width="8" height="8" fill="#B4B7BA"/>'
                '<rect x="8" y="8" width="8" height="8" fill="#B4B7BA"/></pattern>'
                + "".join(self.defs) + "</defs>"
                f'<rect width="{SHEET_WIDTH}" height="{height}" fill="#FFFFFF"/>'
                + "".join(self.body) + "</svg>")


def link(text):
    return f'<tspan fill="#00AEFF">{text}</tspan>'


def main_window(c, installing, progress=50):
    c.nine(10022, (4, 5, 300, 350) if installing else (4, 5, 290, 360), 0, 0, 552,
           366 if installing else 434)
    c.at(10101, 552 // 2 - 117, 68)
    c.at(10019, 520, 10, 3 if installing else 0)
    if installing:
        c.at(508, 0, 270)
        c.at(507, progress * 552 // 100 - 552, 270)
        c.text(276, 311 + 16, "Installing...", 16, 700, "#707070", "middle")
        return
    c.at(511, 402, 10, 0)
    c.text(402 + 83 / 2, 10 + 17, "English", 12, 400, "#FFFFFF", "middle")
    c.three(10025, 20, 186, 173, 310, 206, 0)
    c.text(276, 310 + 24, "Install", 16, 700, "#FFFFFF", "middle")
    a = 92
    c.at(10003, a, 364, 4)
    c.text(a + 25, 364 + 13, "I accept and agree to " + link("License Agreement") + " and "
           + link("Privacy Policy"), 12, 400, "#505050")
    c.at(10003, a, 386, 5)
    c.text(a + 25, 386 + 13, "Join " + link("Tovren User Experience Improvement Program"), 12,
           400, "#505050")
    c.text(552 - 10 - 22 - 5 - 4, 404 + 15, "Options", 12, 400, "#00AEFF", "end")
    c.at(10032, 552 - 10 - 22 - 5, 404 + 3)


def options_panel(c):
    c.nine(10023, (2, 4, 30, 60), 0, 0, 552, 98)
    c.text(26, 30 + 12, "Install Folder:", 12, 400, "#606060")
    c.text(552 - 26, 30 + 12, "Disk space available: 52.3GB / 238.5GB", 12, 400, "#707070",
           "end")
    c.three(10031, 5, 370, 26, 54, 500, 0)
    c.text(26 + 2, 54 + 15, "C:\\Program Files (x86)\\Tovren\\Brightwall", 12, 400, "#505050")


def message_box(c, width, lines, buttons):
    height = 200
    c.nine(10015, (25, 75, 38, 42), 0, 0, width, height)
    c.at(10105, 0, 0)
    c.at(10018, 30, 62)
    c.at(10019, width - 22 - 5, 1)
    line_h = 22
    y = 62 + (50 - line_h) // 2 if len(lines) == 1 else 62
    for line in lines:
        c.text(110, y + 16, line, 16, 400, "#323232")
        y += line_h + 5
    x = width - 138 - 20
    for caption_text in reversed(buttons):
        c.three(10016, 5, 40, x, height - 30 - 20, 138, 0)
        c.text(x + 69, height - 50 + 20, caption_text, 14, 400, "#00A0E9", "middle")
        x -= 138 + 10


def states(c):
    """Each control in its four states, at the width the windows draw it."""
    for state in range(4):
        x = 150 + state * 250
        c.text(x, 16, ["normal", "hover", "pressed", "disabled"][state], 12, 400, "#707070",
               font=CAPTION_FONT)
        grey = state == 3
        c.three(10025, 20, 186, x, 30, 206, state)
        c.text(x + 103, 30 + 24, "Install", 16, 700, "#808080" if grey else "#FFFFFF",
               "middle")
        c.at(511, x, 80, state)
        c.text(x + 83 / 2, 80 + 17, "English", 12, 400, "#808080" if grey else "#FFFFFF",
               "middle")
        c.at(10019, x + 130, 82, state)
        c.three(10016, 5, 40, x, 120, 138, state)
        c.text(x + 69, 120 + 20, "OK", 14, 400, "#808080" if grey else "#00A0E9", "middle")
        c.text(x + 150, 120 + 19, "Options", 12, 400, "#808080" if grey else "#00AEFF")
        c.at(10026, x + 195, 120 + 7, state)
        for group in range(3):
            c.at(10003, x + group * 70, 166, group * 4 + state)
        c.three(10031, 5, 370, x, 196, 230, state)
        c.text(x + 2, 196 + 15, "C:\\Games\\Tovren\\Brightwall", 12, 400,
               "#808080" if grey else "#505050")
    c.text(0, 16, "States", 14, 700, "#323232", font=CAPTION_FONT)


def caption(row):
    size = (f"{row.width} x {row.height}" if row.kind == "PNG"
            else ", ".join(str(s) for s in row.sizes) + " px")
    extra = f", {row.frames} frames" if row.frames > 1 else ""
    return f"{row.id} {row.name.lower()}  {size}{extra}"


def contact_sheet(rows, previews):
    c = Canvas(rows, previews)
    y = MARGIN
    c.text(MARGIN, y + 18, "Brightwall Setup skin", 20, 700, "#323232", font=CAPTION_FONT)
    c.text(MARGIN + 250, y + 18, "screens composed as the windows draw them; then every "
           "image at its own size on a checkerboard", 12, 400, "#707070", font=CAPTION_FONT)
    y += 44

    # The screens on a neutral desk, each with the shadow the main window casts.
    desk_h = 434 + 98 + 60
    c.body.append(f'<rect x="0" y="{y}" width="{SHEET_WIDTH}" height="{desk_h}" '
                  'fill="#DCE3E8"/>')
    x0, y0 = MARGIN + 20, y + 30
    c.nine(10005, (30, 180, 30, 113), x0 - 20, y0 - 20, 552 + 40, 434 + 98 + 40)
    c.group(x0, y0, 552, 434, lambda: main_window(c, False))
    c.group(x0, y0 + 434, 552, 98, lambda: options_panel(c))
    x1 = x0 + 552 + 60
    c.nine(10005, (30, 180, 30, 113), x1 - 20, y0 - 20, 552 + 40, 366 + 40)
    c.group(x1, y0, 552, 366, lambda: main_window(c, True))
    x2 = x1 + 552 + 50
    c.group(x2, y0, 520, 200, lambda: message_box(c, 520, ["Program update completed."],
                                                  ["OK"]))
    c.group(x2, y0 + 230, 590, 200, lambda: message_box(
        c, 590, ["You must restart your system to complete the installation."],
        ["Restart later", "Restart now"]))
    y += desk_h + 24

    c.group(MARGIN, y, SHEET_WIDTH - 2 * MARGIN, 230, lambda: states(c))
    y += 230 + 24

    # Every image at 1:1, in table order, wrapped into lines.
    x, line_h = MARGIN, 0
    for row in rows:
        entries = previews.get(row.id, [])
        sizes = [(s, s) if s else (row.width, row.height) for s, _ in entries]
        w = sum(sw for sw, _ in sizes) + 8 * (len(sizes) - 1)
        h = max(sh for _, sh in sizes)
        label = caption(row)
        cell_w = max(w, 7 * len(label)) + 32
        if x + cell_w > SHEET_WIDTH - MARGIN and x > MARGIN:
            x, y = MARGIN, y + line_h + 16
            line_h = 0
        c.body.append(f'<rect x="{x}" y="{y}" width="{w + 8}" height="{h + 8}" '
                      'fill="url(#checker)"/>')
        ix = x + 4
        for (size, _), (sw, sh) in zip(entries, sizes):
            c.body.append(f'<use xlink:href="#{c.ref(row.id, size)}" x="{ix}" y="{y + 4}"/>')
            ix += sw + 8
        c.text(x, y + h + 8 + 14, escape(label), 11, 400, "#323232", font=CAPTION_FONT)
        x += cell_w
        line_h = max(line_h, h + 8 + 20)
    y += line_h + MARGIN
    return c.svg(y)
