#!/usr/bin/env python3
"""Writes OFD packages for the tests and the benchmark, from the public
standard's structure: OFD.xml, Document.xml, resource files, pages,
templates, annotations and signatures, each feature the converter draws.

  ofd_fixtures.py OUTDIR                 the test set (features, seals, damage)
  ofd_fixtures.py --invoices N OUTDIR    N e-invoices for bench/ofd.sh
  --font FILE                            also write embedded.ofd, with FILE embedded

The seals' DER comes from ses_writer.py beside this script.
"""
import argparse
import os
import struct
import sys
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ses_writer  # noqa: E402

NS = 'xmlns:ofd="http://www.ofdspec.org/2016"'


def png(width, height, rgba_at):
    """An RGBA PNG; rgba_at(x, y) gives each pixel."""
    rows = b""
    for y in range(height):
        rows += b"\0" + b"".join(bytes(rgba_at(x, y)) for x in range(width))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def rgb_png(width, height, rgb):
    """An opaque RGB PNG of one colour (passed through unchanged)."""
    rows = (b"\0" + bytes(rgb) * width) * height

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def bmp(width, height, rgb):
    stride = (width * 3 + 3) & ~3
    row = (bytes([rgb[2], rgb[1], rgb[0]]) * width).ljust(stride, b"\0")
    data = row * height
    return (b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0) + data)


def red_seal_png(size=64):
    """A red ring on transparency, as a seal's picture."""
    c = size / 2

    def at(x, y):
        d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
        return (220, 0, 0, 255) if c * 0.7 < d < c * 0.95 else (0, 0, 0, 0)

    return png(size, size, at)


class Package:
    def __init__(self):
        self.entries = {}

    def add(self, name, data):
        self.entries[name] = data.encode("utf-8") if isinstance(data, str) else data

    def bytes_to(self, path):
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
            for name, data in self.entries.items():
                z.writestr(name, data)


def ofd_xml(doc_root="Doc_0/Document.xml", signatures=None, title="测试文档", custom=None):
    custom_xml = ""
    if custom:
        custom_xml = "<ofd:CustomDatas>" + "".join(
            f'<ofd:CustomData Name="{k}">{v}</ofd:CustomData>' for k, v in custom.items()) + "</ofd:CustomDatas>"
    sig = f"<ofd:Signatures>{signatures}</ofd:Signatures>" if signatures else ""
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<ofd:OFD {NS} Version="1.0" DocType="OFD">'
            f'<ofd:DocBody><ofd:DocInfo><ofd:DocID>0</ofd:DocID><ofd:Title>{title}</ofd:Title>{custom_xml}'
            f'</ofd:DocInfo><ofd:DocRoot>{doc_root}</ofd:DocRoot>{sig}</ofd:DocBody></ofd:OFD>')


def document_xml(pages, public_res=("PublicRes.xml",), document_res=(), templates=(), annotations=None,
                 box="0 0 210 297", outlines=""):
    res = "".join(f"<ofd:PublicRes>{p}</ofd:PublicRes>" for p in public_res)
    res += "".join(f"<ofd:DocumentRes>{p}</ofd:DocumentRes>" for p in document_res)
    tpl = "".join(f'<ofd:TemplatePage ID="{i}" BaseLoc="{loc}"/>' for i, loc in templates)
    pg = "".join(f'<ofd:Page ID="{i}" BaseLoc="{loc}"/>' for i, loc in pages)
    ann = f"<ofd:Annotations>{annotations}</ofd:Annotations>" if annotations else ""
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<ofd:Document {NS}><ofd:CommonData>'
            f'<ofd:MaxUnitID>999</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>{box}</ofd:PhysicalBox></ofd:PageArea>'
            f'{res}{tpl}</ofd:CommonData><ofd:Pages>{pg}</ofd:Pages>{outlines}{ann}</ofd:Document>')


def res_xml(body, base_loc=None):
    base = f' BaseLoc="{base_loc}"' if base_loc else ""
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<ofd:Res {NS}{base}>{body}</ofd:Res>'


def page_xml(layers, templates=(), page_res=(), area=None):
    tpl = "".join(f'<ofd:Template TemplateID="{i}" ZOrder="{z}"/>' for i, z in templates)
    res = "".join(f"<ofd:PageRes>{p}</ofd:PageRes>" for p in page_res)
    ar = f"<ofd:Area><ofd:PhysicalBox>{area}</ofd:PhysicalBox></ofd:Area>" if area else ""
    body = "".join(f'<ofd:Layer ID="{900 + i}"{attrs}>{units}</ofd:Layer>' for i, (attrs, units) in enumerate(layers))
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<ofd:Page {NS}>{tpl}{ar}{res}'
            f'<ofd:Content>{body}</ofd:Content></ofd:Page>')


def text(id_, font, size, box, x, y, chars, delta_x=None, extra="", fill=None, inner=""):
    dx = f' DeltaX="{delta_x}"' if delta_x else ""
    fc = f'<ofd:FillColor Value="{fill}"/>' if fill else ""
    return (f'<ofd:TextObject ID="{id_}" Font="{font}" Size="{size}" Boundary="{box}"{extra}>{fc}{inner}'
            f'<ofd:TextCode X="{x}" Y="{y}"{dx}>{chars}</ofd:TextCode></ofd:TextObject>')


def path(id_, box, data, extra="", inner=""):
    return (f'<ofd:PathObject ID="{id_}" Boundary="{box}"{extra}>{inner}'
            f'<ofd:AbbreviatedData>{data}</ofd:AbbreviatedData></ofd:PathObject>')


def image(id_, res, box, extra=""):
    x, y, w, h = box.split()
    return f'<ofd:ImageObject ID="{id_}" ResourceID="{res}" Boundary="{box}" CTM="{w} 0 0 {h} 0 0"{extra}/>'


def signature(pkg, folder, sig_id, page_id, boundary, der):
    pkg.add(f"{folder}/Signature.xml",
            f'<?xml version="1.0" encoding="UTF-8"?>\n<ofd:Signature {NS}><ofd:SignedInfo>'
            f'<ofd:Provider ProviderName="fixture"/><ofd:SignatureMethod>1.2.156.10197.1.501</ofd:SignatureMethod>'
            f'<ofd:StampAnnot ID="{sig_id}" PageRef="{page_id}" Boundary="{boundary}"/></ofd:SignedInfo>'
            f'<ofd:SignedValue>/{folder}/SignedValue.dat</ofd:SignedValue></ofd:Signature>')
    pkg.add(f"{folder}/SignedValue.dat", der)


def features(font_file=None):
    """Two pages with every text and path feature, images of four kinds,
    a composite unit, blocks, clips, alpha, templates under and over, and
    resource files named by each kind of path."""
    p = Package()
    p.add("OFD.xml", ofd_xml(title="功能样张"))
    font_res = ('<ofd:Fonts><ofd:Font ID="1" FontName="宋体" FamilyName="宋体"/>'
                '<ofd:Font ID="2" FontName="Courier New" FamilyName="Courier New" FixedWidth="true"/>'
                '<ofd:Font ID="3" FontName="黑体" FamilyName="黑体" Bold="true"/></ofd:Fonts>')
    p.add("Doc_0/PublicRes.xml", res_xml(font_res + '<ofd:ColorSpaces><ofd:ColorSpace ID="5" Type="GRAY"/>'
                                          '<ofd:ColorSpace ID="6" Type="CMYK"/></ofd:ColorSpaces>'
                                          '<ofd:DrawParams><ofd:DrawParam ID="7" LineWidth="1.5">'
                                          '<ofd:StrokeColor Value="0 0 255"/></ofd:DrawParam>'
                                          '<ofd:DrawParam ID="8" Relative="7" Join="Round"/></ofd:DrawParams>'))
    # Media named relative to the resource file's BaseLoc folder.
    p.add("Doc_0/DocumentRes.xml", res_xml(
        '<ofd:MultiMedias><ofd:MultiMedia ID="20" Type="Image" Format="PNG"><ofd:MediaFile>green.png</ofd:MediaFile>'
        '</ofd:MultiMedia><ofd:MultiMedia ID="21" Type="Image"><ofd:MediaFile>blue.bmp</ofd:MediaFile></ofd:MultiMedia>'
        '<ofd:MultiMedia ID="22" Type="Image" Format="png"><ofd:MediaFile>seal.png</ofd:MediaFile></ofd:MultiMedia>'
        '</ofd:MultiMedias><ofd:CompositeGraphicUnits><ofd:CompositeGraphicUnit ID="30" Width="10" Height="10">'
        '<ofd:Content>' + path(31, "0 0 10 10", "M 0 0 L 10 0 L 10 10 L 0 10 C", ' Fill="true" Stroke="false"',
                                '<ofd:FillColor Value="255 128 0"/>') +
        '</ofd:Content></ofd:CompositeGraphicUnit></ofd:CompositeGraphicUnits>', base_loc="Res"))
    p.add("Doc_0/Res/green.png", rgb_png(8, 8, (0, 160, 0)))
    p.add("Doc_0/Res/blue.bmp", bmp(8, 8, (0, 0, 200)))
    p.add("Doc_0/Res/seal.png", red_seal_png(32))
    # Absolute path, with backslashes, other case, for the template and page resources.
    p.add("Doc_0/Document.xml", document_xml(
        pages=[(1, "Pages/Page_0/Content.xml"), (2, "Doc_0\\Pages\\Page_1\\Content.xml")],
        public_res=("PublicRes.xml",), document_res=("/Doc_0/DocumentRes.xml",),
        templates=[(100, "TPLS/TPL_0/Content.xml"), (101, "Tpls/Tpl_1/Content.xml")]))
    p.add("Doc_0/Tpls/Tpl_0/Content.xml", page_xml([("", path(110, "0 0 210 20", "M 0 0 L 210 0 L 210 20 L 0 20 C",
                                                                ' Fill="true" Stroke="false"',
                                                                '<ofd:FillColor Value="230 230 230"/>'))]))
    p.add("Doc_0/Tpls/Tpl_1/Content.xml", page_xml([("", text(111, 1, 4, "150 280 60 10", 0, 5, "前景模板"))]))
    units = "".join([
        # DeltaX with the g form: 14 steps of 5 then one of 8.
        text(201, 1, 5, "20 30 150 10", 0, 5, "增值税电子普通发票测试文字一二三", "g 14 5 8", fill="0 0 0"),
        text(202, 2, 4, "20 45 150 10", 0, 4, "Courier-HScale", None, ' HScale="0.5"'),
        text(203, 3, 6, "20 60 100 10", 0, 6, "加粗斜体", None, ' Weight="800" Italic="true"', fill="200 0 0"),
        # Negative DeltaX (justified right to left) and a CTM turning the unit.
        text(204, 1, 5, "20 80 60 60", 10, 5, "转旋", "-5", ' CTM="0.7071 0.7071 -0.7071 0.7071 20 0"'),
        text(205, 1, 5, "100 80 60 10", 0, 5, "灰度", None, "", None,
             '<ofd:FillColor ColorSpace="5" Value="128"/>'),
        text(206, 1, 5, "100 90 60 10", 0, 5, "透明", None, ' Alpha="128"', "0 0 255"),
        path(210, "20 100 80 40", "M 0 0 L 80 0 Q 80 20 60 20 B 40 20 40 40 20 40 A 10 10 0 0 1 0 30 C",
             ' LineWidth="0.8" Cap="Round" Join="Bevel" DashPattern="2 1" Fill="true" Rule="Even-Odd"',
             '<ofd:FillColor Value="255 255 0"/><ofd:StrokeColor Value="255 0 0"/>'),
        path(211, "120 100 40 20", "M 0 0 L 40 20", ' DrawParam="8"'),
        path(212, "120 125 40 20", "S 0 0 L 40 0 L 40 20 C", ' Fill="true" Stroke="false"',
             '<ofd:FillColor ColorSpace="6" Value="0 255 255 0"/>'),
        image(220, 20, "20 150 20 20"),
        image(221, 21, "50 150 20 20"),
        image(222, 22, "80 150 20 20", ' Alpha="200"'),
        '<ofd:CompositeObject ID="230" ResourceID="30" Boundary="110 150 20 20" CTM="2 0 0 2 0 0"/>',
        '<ofd:PageBlock ID="240">' + path(241, "140 150 20 20", "M 0 0 L 20 20", "",
                                          '<ofd:StrokeColor Value="0 128 0"/>') + '</ofd:PageBlock>',
        # Shadings: red to blue from left to right, and a radial one white at the centre.
        path(260, "140 180 40 20", "M 0 0 L 40 0 L 40 20 L 0 20 C", ' Fill="true" Stroke="false"',
             '<ofd:FillColor><ofd:AxialShd StartPoint="0 0" EndPoint="40 0" Extend="3">'
             '<ofd:Segment Position="0"><ofd:Color Value="255 0 0"/></ofd:Segment>'
             '<ofd:Segment Position="1"><ofd:Color Value="0 0 255"/></ofd:Segment></ofd:AxialShd></ofd:FillColor>'),
        path(261, "140 205 20 20", "M 0 0 L 20 0 L 20 20 L 0 20 C", ' Fill="true" Stroke="false"',
             '<ofd:FillColor><ofd:RadialShd StartPoint="10 10" EndPoint="10 10" StartRadius="0" EndRadius="10"'
             ' Extend="3"><ofd:Segment Position="0"><ofd:Color Value="255 255 255"/></ofd:Segment>'
             '<ofd:Segment Position="1"><ofd:Color Value="0 128 0"/></ofd:Segment></ofd:RadialShd></ofd:FillColor>'),
        # A tiling pattern: red squares of 2.5 mm every 5 mm from the box's corner.
        path(262, "20 230 40 20", "M 0 0 L 40 0 L 40 20 L 0 20 C", ' Fill="true" Stroke="false"',
             '<ofd:FillColor><ofd:Pattern Width="5" Height="5" XStep="5" YStep="5"><ofd:CellContent>' +
             path(263, "0 0 5 5", "M 0 0 L 2.5 0 L 2.5 2.5 L 0 2.5 C", ' Fill="true" Stroke="false"',
                  '<ofd:FillColor Value="255 0 0"/>') + '</ofd:CellContent></ofd:Pattern></ofd:FillColor>'),
        # A clip leaves the left half of a filled square.
        path(250, "20 180 40 40", "M 0 0 L 40 0 L 40 40 L 0 40 C", ' Fill="true" Stroke="false"',
             '<ofd:Clips><ofd:Clip><ofd:Area><ofd:Path Boundary="0 0 20 40"><ofd:AbbreviatedData>'
             'M 0 0 L 20 0 L 20 40 L 0 40 C</ofd:AbbreviatedData></ofd:Path></ofd:Area></ofd:Clip></ofd:Clips>'
             '<ofd:FillColor Value="128 0 128"/>'),
    ])
    p.add("Doc_0/Pages/Page_0/Content.xml", page_xml([(' DrawParam="7"', units)],
                                                     templates=[(100, "Background"), (101, "Foreground")]))
    # Page 2: its own size and its own resource file (a font only it uses).
    p.add("Doc_0/Pages/Page_1/PageRes.xml", res_xml('<ofd:Fonts><ofd:Font ID="50" FontName="楷体"/></ofd:Fonts>'))
    p.add("Doc_0/Pages/Page_1/Content.xml", page_xml(
        [("", text(301, 50, 8, "10 10 100 20", 0, 8, "第二页横向"))], page_res=("PageRes.xml",),
        area="0 0 297 210"))
    if font_file:
        with open(font_file, "rb") as f:
            p.add("Doc_0/Res/font_0.ttf", f.read())
    return p


def embedded(font_file):
    p = Package()
    p.add("OFD.xml", ofd_xml())
    p.add("Doc_0/Document.xml", document_xml([(1, "Pages/Page_0/Content.xml")], box="0 0 100 50"))
    p.add("Doc_0/PublicRes.xml", res_xml('<ofd:Fonts><ofd:Font ID="1" FontName="Embedded"><ofd:FontFile>'
                                         'font_0.ttf</ofd:FontFile></ofd:Font></ofd:Fonts>', base_loc="Res"))
    with open(font_file, "rb") as f:
        p.add("Doc_0/Res/font_0.ttf", f.read())
    p.add("Doc_0/Pages/Page_0/Content.xml", page_xml([("", text(1, 1, 6, "10 10 80 20", 0, 6, "Embedded Text"))]))
    return p


def invoice(number, seal_version=4, seal_kind="png"):
    """A one-page e-invoice as issuers lay it out: a template with the form,
    the filled-in text, and a seal from a signature."""
    p = Package()
    p.add("OFD.xml", ofd_xml(signatures="Doc_0/Signs/Signatures.xml", title="电子发票",
                             custom={"发票号码": f"{number:020d}", "开票日期": "2027年01月02日", "价税合计": "113.00"}))
    p.add("Doc_0/Document.xml", document_xml(
        [(1, "Pages/Page_0/Content.xml")], public_res=("PublicRes.xml",), templates=[(2, "Tpls/Tpl_0/Content.xml")],
        box="0 0 210 140"))
    p.add("Doc_0/PublicRes.xml", res_xml('<ofd:Fonts><ofd:Font ID="3" FontName="楷体" FamilyName="楷体"/>'
                                         '<ofd:Font ID="4" FontName="宋体" FamilyName="宋体"/>'
                                         '<ofd:Font ID="5" FontName="Courier New" FamilyName="Courier New"/></ofd:Fonts>'))
    form = "".join([
        path(10, "5 5 200 130", "M 0 0 L 200 0 L 200 130 L 0 130 C", ' LineWidth="0.25"',
             '<ofd:StrokeColor Value="128 0 0"/>'),
        path(11, "5 40 200 1", "M 0 0 L 200 0", ' LineWidth="0.25"', '<ofd:StrokeColor Value="128 0 0"/>'),
        text(12, 3, 7, "60 8 90 10", 0, 7, "电子发票（普通发票）", "g 9 7.5", fill="128 0 0"),
        text(13, 4, 3.5, "10 25 40 5", 0, 3.5, "购买方名称：", fill="128 0 0"),
    ])
    p.add("Doc_0/Tpls/Tpl_0/Content.xml", page_xml([("", form)]))
    data = "".join([
        text(20, 4, 3.5, "50 25 80 5", 0, 3.5, "测试科技有限公司", "g 7 3.5"),
        text(21, 5, 3.5, "150 12 50 5", 0, 3.5, f"{number:020d}", "g 19 2.1"),
        text(22, 4, 3.5, "10 50 150 5", 0, 3.5, "*信息技术服务*技术服务费", "g 11 3.5"),
        text(23, 5, 3.5, "160 50 40 5", 0, 3.5, "¥113.00", "g 6 2.1"),
    ])
    p.add("Doc_0/Pages/Page_0/Content.xml", page_xml([("", data)], templates=[(2, "Background")]))
    p.add("Doc_0/Signs/Signatures.xml", f'<?xml version="1.0" encoding="UTF-8"?>\n<ofd:Signatures {NS}>'
                                        '<ofd:Signature ID="1" Type="Seal" BaseLoc="Sign_0/Signature.xml"/>'
                                        '</ofd:Signatures>')
    picture = red_seal_png(48) if seal_kind == "png" else seal_package().entries_zip()
    signature(p, "Doc_0/Signs/Sign_0", 1, 1, "150 95 40 30",
              ses_writer.write_ses(seal_version, seal_kind, picture, 40, 30))
    return p


class SealPackage(Package):
    def entries_zip(self):
        import io
        out = io.BytesIO()
        with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
            for name, data in self.entries.items():
                z.writestr(name, data)
        return out.getvalue()


def seal_package():
    """A seal drawn as paths: a small OFD of its own, the picture of an 'ofd' seal."""
    p = SealPackage()
    p.add("OFD.xml", ofd_xml())
    p.add("Doc_0/Document.xml", document_xml([(1, "Pages/Page_0/Content.xml")], public_res=(), box="0 0 40 30"))
    p.add("Doc_0/Pages/Page_0/Content.xml", page_xml([("", path(
        1, "0 0 40 30", "M 2 15 A 18 13 0 1 1 38 15 A 18 13 0 1 1 2 15 C", ' LineWidth="1.5"',
        '<ofd:StrokeColor Value="220 0 0"/>'))]))
    return p


def missing_image():
    """An image resource whose file is not in the package: the text still converts."""
    p = Package()
    p.add("OFD.xml", ofd_xml())
    p.add("Doc_0/Document.xml", document_xml([(1, "Pages/Page_0/Content.xml"), (2, "Pages/Page_9/Content.xml")],
                                             box="0 0 100 100"))
    p.add("Doc_0/PublicRes.xml", res_xml('<ofd:Fonts><ofd:Font ID="1" FontName="宋体"/></ofd:Fonts>'
                                         '<ofd:MultiMedias><ofd:MultiMedia ID="2" Type="Image"><ofd:MediaFile>'
                                         'Res/gone.png</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias>'))
    p.add("Doc_0/Pages/Page_0/Content.xml", page_xml([("", image(3, 2, "10 10 20 20") +
                                                        text(4, 1, 5, "10 50 80 10", 0, 5, "图片缺失"))]))
    return p


def outline_elem(title, dest=None, children="", expanded=None):
    """An OutlineElem; dest is the Dest's attributes, e.g. 'PageID="1" Type="Fit"'."""
    exp = f' Expanded="{expanded}"' if expanded is not None else ""
    act = (f'<ofd:Actions><ofd:Action Event="CLICK"><ofd:Goto><ofd:Dest {dest}/></ofd:Goto></ofd:Action>'
           '</ofd:Actions>') if dest else ""
    count = children.count("<ofd:OutlineElem ")
    return f'<ofd:OutlineElem Title="{title}" Count="{count}"{exp}>{act}{children}</ofd:OutlineElem>'


def outlined():
    """Three pages, the second of its own size and offset box, and an outline
    of two levels leading to them with each kind of view; one entry names a
    page the document lacks, one branch is closed."""
    p = Package()
    p.add("OFD.xml", ofd_xml(title="大纲"))
    p.add("Doc_0/PublicRes.xml", res_xml('<ofd:Fonts><ofd:Font ID="1" FontName="宋体"/></ofd:Fonts>'))
    tree = "".join([
        outline_elem("第一章", 'PageID="11" Type="XYZ" Left="20" Top="30" Zoom="1.5"', "".join([
            outline_elem("第一节", 'PageID="12" Type="FitH" Top="50"'),
            outline_elem("第二节", 'PageID="12" Type="FitR" Left="10" Top="20" Right="110" Bottom="70"'),
        ])),
        outline_elem("第二章", 'PageID="13" Type="Fit"', "".join([
            outline_elem("附表", 'PageID="13" Type="FitV" Left="40"'),
            outline_elem("缺页", 'PageID="99" Type="Fit"'),
        ]), expanded="false"),
        outline_elem("无目标"),
    ])
    p.add("Doc_0/Document.xml", document_xml(
        [(11, "Pages/Page_0/Content.xml"), (12, "Pages/Page_1/Content.xml"), (13, "Pages/Page_2/Content.xml")],
        box="0 0 100 150", outlines=f"<ofd:Outlines>{tree}</ofd:Outlines>"))
    for i, area in enumerate([None, "10 20 200 100", None]):
        p.add(f"Doc_0/Pages/Page_{i}/Content.xml", page_xml(
            [("", text(i + 1, 1, 5, "10 10 80 10", 0, 5, f"第{i + 1}页"))], area=area))
    return p


def directions():
    """Text read top to bottom and right to left, without Delta lists: each
    glyph follows the previous one in the read direction; and a clip made of
    text."""
    p = Package()
    p.add("OFD.xml", ofd_xml(title="方向"))
    p.add("Doc_0/PublicRes.xml", res_xml('<ofd:Fonts><ofd:Font ID="1" FontName="宋体"/></ofd:Fonts>'))
    p.add("Doc_0/Document.xml", document_xml([(1, "Pages/Page_0/Content.xml")], box="0 0 100 60"))
    p.add("Doc_0/Pages/Page_0/Content.xml", page_xml([("", "".join([
        text(1, 1, 6, "10 5 8 40", 1, 6, "竖排四字", extra=' ReadDirection="90"', fill="220 0 0"),
        text(2, 1, 6, "40 45 55 10", 48, 7, "自右向左", extra=' ReadDirection="180"', fill="220 0 0"),
        # A red square seen only through the outline of a big glyph.
        path(3, "30 5 30 30", "M 0 0 L 30 0 L 30 30 L 0 30 C", ' Fill="true" Stroke="false"',
             '<ofd:Clips><ofd:Clip><ofd:Area><ofd:Text Font="1" Size="25" Boundary="0 0 30 30">'
             '<ofd:TextCode X="2.5" Y="24">田</ofd:TextCode></ofd:Text></ofd:Area></ofd:Clip></ofd:Clips>'
             '<ofd:FillColor Value="220 0 0"/>'),
    ]))]))
    return p


def national_encodings():
    """The invoice with its XML parts declared in the national encodings a
    producer may write: GB2312, GBK, and GB18030 where ¥ needs it."""
    p = invoice(3)
    for name, data in p.entries.items():
        if not name.endswith(".xml"):
            continue
        text = data.decode("utf-8")
        encoding = "GB18030" if "¥" in text else "GBK" if name.startswith("Doc_0/") else "GB2312"
        p.entries[name] = text.replace('encoding="UTF-8"', f'encoding="{encoding}"').encode(encoding)
    return p


def separate_seal():
    """The invoice signed by a plain signature (no seal inside its value)
    with the seal in a separate file the signature names."""
    p = invoice(4)
    folder = "Doc_0/Signs/Sign_0"
    p.add(f"{folder}/Signature.xml", p.entries[f"{folder}/Signature.xml"].decode("utf-8").replace(
        "</ofd:SignedInfo>", "<ofd:Seal><ofd:BaseLoc>Seal.esl</ofd:BaseLoc></ofd:Seal></ofd:SignedInfo>"))
    p.add(f"{folder}/SignedValue.dat", ses_writer.seq(ses_writer.octets(ses_writer.FILLER_CERT),
                                                       ses_writer.bits(ses_writer.FILLER_SIGNATURE)))
    p.add(f"{folder}/Seal.esl", ses_writer.write_seal(4, "png", red_seal_png(48), 40, 30))
    return p


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("outdir")
    parser.add_argument("--invoices", type=int, default=0)
    parser.add_argument("--font")
    args = parser.parse_args()
    os.makedirs(args.outdir, exist_ok=True)
    if args.invoices:
        for i in range(args.invoices):
            invoice(27000000 + i).bytes_to(os.path.join(args.outdir, f"invoice_{i + 1:03d}.ofd"))
        return
    features().bytes_to(os.path.join(args.outdir, "features.ofd"))
    invoice(1, 4, "png").bytes_to(os.path.join(args.outdir, "seal_v4_png.ofd"))
    invoice(2, 1, "ofd").bytes_to(os.path.join(args.outdir, "seal_v1_ofd.ofd"))
    missing_image().bytes_to(os.path.join(args.outdir, "missing_image.ofd"))
    outlined().bytes_to(os.path.join(args.outdir, "outline.ofd"))
    national_encodings().bytes_to(os.path.join(args.outdir, "national_encodings.ofd"))
    separate_seal().bytes_to(os.path.join(args.outdir, "seal_file.ofd"))
    directions().bytes_to(os.path.join(args.outdir, "directions.ofd"))
    if args.font:
        embedded(args.font).bytes_to(os.path.join(args.outdir, "embedded.ofd"))


if __name__ == "__main__":
    main()
