"""Charts on pages: one generated chart of every plot kind reaches a PDF that passes
qpdf, whose axis labels, data labels and legend entries pdftotext finds, and whose
page raster looks like the page pdftoppm draws from the PDF, when those tools are
installed. The corpus's chart is drawn or shows its placeholder."""

import shutil
import subprocess
import zipfile

import pytest

import tavro
from docx_builder import document_xml, package
from test_render import pages_beside_pdftoppm

C = "http://schemas.openxmlformats.org/drawingml/2006/chart"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
WP = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"
CHART_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart"
CHART_TYPE = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml"

CATEGORIES = ["Qtr1", "Qtr2", "Qtr3"]
SERIES = [("North", [17, 23, 31]), ("South", [12, 9, 14])]


def strings(texts):
    points = "".join(f'<c:pt idx="{i}"><c:v>{t}</c:v></c:pt>' for i, t in enumerate(texts))
    return f'<c:strRef><c:f>S!$A$1</c:f><c:strCache><c:ptCount val="{len(texts)}"/>{points}</c:strCache></c:strRef>'


def numbers(values):
    points = "".join(f'<c:pt idx="{i}"><c:v>{v}</c:v></c:pt>' for i, v in enumerate(values))
    return (f'<c:numRef><c:f>S!$B$1</c:f><c:numCache><c:formatCode>General</c:formatCode>'
            f'<c:ptCount val="{len(values)}"/>{points}</c:numCache></c:numRef>')


def series(index, name, values, scatter=False):
    head = f'<c:ser><c:idx val="{index}"/><c:order val="{index}"/><c:tx>{strings([name])}</c:tx>'
    if scatter:
        return head + f"<c:xVal>{numbers([1, 2, 3])}</c:xVal><c:yVal>{numbers(values)}</c:yVal></c:ser>"
    return head + f"<c:cat>{strings(CATEGORIES)}</c:cat><c:val>{numbers(values)}</c:val></c:ser>"


def axis(kind, ident, cross, position):
    return (f'<c:{kind}><c:axId val="{ident}"/><c:scaling><c:orientation val="minMax"/></c:scaling>'
            f'<c:delete val="0"/><c:axPos val="{position}"/><c:majorGridlines/><c:majorTickMark val="out"/>'
            f'<c:tickLblPos val="nextTo"/><c:crossAx val="{cross}"/></c:{kind}>')


LABELS = ('<c:dLbls><c:showLegendKey val="0"/><c:showVal val="1"/><c:showCatName val="0"/>'
          '<c:showSerName val="0"/><c:showPercent val="0"/><c:showBubbleSize val="0"/></c:dLbls>')
PERCENT = LABELS.replace('<c:showVal val="1"/>', '<c:showVal val="0"/>').replace(
    '<c:showPercent val="0"/>', '<c:showPercent val="1"/>')
AXES = '<c:axId val="1"/><c:axId val="2"/>'
SIDE_AXES = axis("catAx", 1, 2, "b") + axis("valAx", 2, 1, "l")
SIDE_AXES_BAR = axis("catAx", 1, 2, "l") + axis("valAx", 2, 1, "b")
SCATTER_AXES = axis("valAx", 1, 2, "b") + axis("valAx", 2, 1, "l")


def family(element, options, labels=LABELS, scatter=False, axes=AXES, after="", listed=SERIES):
    body = "".join(series(i, name, values, scatter) for i, (name, values) in enumerate(listed))
    return f"<c:{element}>{options}{body}{labels}{after}{axes}</c:{element}>"


# (plot area, texts the page must show: legend names, axis labels, data labels). Pies
# and doughnuts draw every series on the same circle, so theirs have one series, whose
# labels no other label covers.
KINDS = {
    "clustered column": (family("barChart", '<c:barDir val="col"/><c:grouping val="clustered"/>') + SIDE_AXES,
                         ["North", "South", "Qtr1", "Qtr3", "17", "31", "0"]),
    "stacked bar": (family("barChart", '<c:barDir val="bar"/><c:grouping val="stacked"/>',
                           after='<c:overlap val="100"/>') + SIDE_AXES_BAR,
                    ["North", "South", "Qtr2", "23", "9"]),
    "line": (family("lineChart", '<c:grouping val="standard"/>', after='<c:marker val="1"/>') + SIDE_AXES,
             ["North", "South", "Qtr1", "Qtr2", "23", "14"]),
    "area": (family("areaChart", '<c:grouping val="standard"/>') + SIDE_AXES,
             ["North", "South", "Qtr3", "31", "12"]),
    "scatter": (family("scatterChart", '<c:scatterStyle val="lineMarker"/>', scatter=True) + SCATTER_AXES,
                ["North", "South", "17", "31", "3"]),
    "pie": (family("pieChart", "", labels=PERCENT, axes="", after='<c:firstSliceAng val="0"/>', listed=SERIES[:1]),
            ["North", "24%", "32%", "44%"]),
    "doughnut": (family("doughnutChart", "", labels=PERCENT, axes="",
                        after='<c:firstSliceAng val="0"/><c:holeSize val="50"/>', listed=SERIES[:1]),
                 ["North", "24%", "32%", "44%"]),
    "radar": (family("radarChart", '<c:radarStyle val="marker"/>') + SIDE_AXES,
              ["North", "South", "Qtr1", "Qtr3", "31"]),
}


def chart_part(plot_area, legend=True):
    legend_xml = '<c:legend><c:legendPos val="r"/><c:overlay val="0"/></c:legend>' if legend else ""
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            f'<c:chartSpace xmlns:c="{C}" xmlns:a="{A}" xmlns:r="{R}"><c:chart><c:plotArea><c:layout/>'
            f'{plot_area}</c:plotArea>{legend_xml}<c:plotVisOnly val="1"/></c:chart></c:chartSpace>')


def chart_paragraph(rel_id, width_pt=360, height_pt=216):
    return (f'<w:p><w:r><w:drawing><wp:inline><wp:extent cx="{width_pt * 12700}" cy="{height_pt * 12700}"/>'
            f'<wp:docPr id="1" name="Chart 1"/><a:graphic><a:graphicData uri="{C}">'
            f'<c:chart r:id="{rel_id}"/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>')


def chart_document(plot_area, legend=True):
    body = "<w:p><w:r><w:t>Chart below.</w:t></w:r></w:p>" + chart_paragraph("rId20")
    document = document_xml(body, f' xmlns:wp="{WP}" xmlns:a="{A}" xmlns:c="{C}"')
    part = ("rId20", CHART_REL, "charts/chart1.xml", CHART_TYPE, chart_part(plot_area, legend))
    return tavro.Document.from_bytes(package(document=document, parts=[part]))


def pdf_text(path):
    return subprocess.run(["pdftotext", str(path), "-"], capture_output=True, text=True, check=True).stdout


@pytest.mark.parametrize("kind", KINDS)
def test_every_plot_kind_reaches_the_pdf(kind, tmp_path):
    plot_area, wanted = KINDS[kind]
    path = tmp_path / "chart.pdf"
    path.write_bytes(chart_document(plot_area).to_pdf())
    if shutil.which("qpdf"):
        run = subprocess.run(["qpdf", "--check", str(path)], capture_output=True, text=True)
        assert run.returncode == 0, run.stdout + run.stderr
    if shutil.which("pdftotext"):
        text = pdf_text(path)
        assert "Unsupported chart" not in text
        for piece in ["Chart below."] + wanted:
            assert piece in text, (piece, text)


def test_a_chart_without_a_legend_names_no_series(tmp_path):
    if not shutil.which("pdftotext"):
        pytest.skip("needs pdftotext (poppler-utils)")
    path = tmp_path / "chart.pdf"
    path.write_bytes(chart_document(KINDS["clustered column"][0], legend=False).to_pdf())
    text = pdf_text(path)
    assert "Qtr1" in text and "North" not in text


@pytest.mark.parametrize("plot_area", [
    "<c:barChart><c:barDir val=\"col\"/></c:barChart><c:lineChart/>",  # a combination: opaque
    family("barChart", '<c:barDir val="col"/><c:grouping val="clustered"/>') +
    SIDE_AXES.replace("<c:scaling>", '<c:scaling><c:logBase val="10"/>'),  # logarithmic axes
])
def test_a_chart_that_cannot_be_drawn_shows_its_placeholder(plot_area, tmp_path):
    path = tmp_path / "chart.pdf"
    path.write_bytes(chart_document(plot_area).to_pdf())
    if shutil.which("qpdf"):
        assert subprocess.run(["qpdf", "--check", str(path)], capture_output=True).returncode == 0
    if shutil.which("pdftotext"):
        text = pdf_text(path)
        assert "Chart below." in text and "Unsupported chart" in text


@pytest.mark.skipif(shutil.which("pdftoppm") is None, reason="needs pdftoppm (poppler-utils)")
@pytest.mark.parametrize("kind", KINDS)
def test_chart_pages_look_like_the_pdf_drawn_by_pdftoppm(kind, tmp_path):
    # Measured at 36 dpi: a mean pixel difference of 0.09 to 0.96 (of 255), and on 8 px
    # blocks 1 % to 44 % of the page's mean ink; the placeholder in the chart's place
    # gives 95 % to 100 %. Line and scatter charts come closest to the bound: pdftoppm
    # widens their 0.5 pt gridlines (a quarter pixel) to a whole pixel, while the
    # raster covers them by area, and little else on those pages is ink.
    figures = pages_beside_pdftoppm(chart_document(KINDS[kind][0]), tmp_path)
    assert len(figures) == 1
    pixel, blocks, ink = figures[0]
    assert pixel < 1.0
    assert ink > 0 and blocks < 0.6 * ink


def test_a_header_chart_is_drawn(tmp_path):
    if not shutil.which("pdftotext"):
        pytest.skip("needs pdftotext (poppler-utils)")
    W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
    HEADER_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header"
    HEADER_TYPE = "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"
    header = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:hdr xmlns:w="{W}" xmlns:r="{R}" '
              f'xmlns:wp="{WP}" xmlns:a="{A}" xmlns:c="{C}">{chart_paragraph("rId1", 300, 150)}</w:hdr>')
    body = ('<w:p><w:r><w:t>Body text.</w:t></w:r></w:p><w:sectPr><w:headerReference w:type="default" r:id="rId30"/>'
            '<w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="4320" w:right="1440" w:bottom="1440" w:left="1440" '
            'w:header="360" w:footer="360" w:gutter="0"/></w:sectPr>')
    header_rels = ('<?xml version="1.0" encoding="UTF-8"?>'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   f'<Relationship Id="rId1" Type="{CHART_REL}" Target="charts/chart9.xml"/></Relationships>')
    plot_area = KINDS["clustered column"][0]
    data = package(document=document_xml(body), parts=[
        ("rId30", HEADER_REL, "header1.xml", HEADER_TYPE, header),
        ("rId31", CHART_REL, "charts/chart9.xml", CHART_TYPE, chart_part(plot_area)),
    ], extra=[("word/_rels/header1.xml.rels", header_rels)])
    path = tmp_path / "header.pdf"
    path.write_bytes(tavro.Document.from_bytes(data).to_pdf())
    text = pdf_text(path)
    assert "Body text." in text and "Qtr1" in text and "North" in text


def test_the_corpus_chart_draws_or_shows_its_placeholder(corpus_dir, tmp_path):
    documents = [p for p in sorted(corpus_dir.glob("*.docx"))
                 if zipfile.is_zipfile(p) and any(n.startswith("word/charts/chart") and n.endswith(".xml")
                                                  for n in zipfile.ZipFile(p).namelist())]
    if not documents:
        pytest.skip("the corpus holds no chart")
    for source in documents:
        path = tmp_path / (source.stem + ".pdf")
        path.write_bytes(tavro.Document.open(str(source)).to_pdf())
        if shutil.which("qpdf"):
            assert subprocess.run(["qpdf", "--check", str(path)], capture_output=True).returncode == 0, source
        if shutil.which("pdftotext"):
            text = pdf_text(path)
            assert "Unsupported chart" in text or "Category 1" in text, source
