import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { sanitizePastedHtml } from "./sanitizePastedHtml";

const LEADER = '<span data-tab-leader="dash" contenteditable="false">\u2060</span>';

function fixture(name: string): string {
  return readFileSync(join(__dirname, "fixtures", name), "utf-8");
}

function parse(html: string): HTMLDivElement {
  const holder = document.createElement("div");
  holder.innerHTML = html;
  return holder;
}

function attributesOf(root: Element): string[] {
  return Array.from(root.querySelectorAll("*")).flatMap((element) =>
    Array.from(element.attributes)
      .filter((attribute) => !element.hasAttribute("data-tab-leader") || !["data-tab-leader", "contenteditable"].includes(attribute.name))
      .map((attribute) => `${element.tagName}.${attribute.name}`),
  );
}

describe("sanitizePastedHtml with plain text", () => {
  it.each([
    ["three lines, the middle one empty", "eins\r\n\r\ndrei", "<p>eins</p><p><br></p><p>drei</p>"],
    ["CR, LF and CR LF all end a line", "a\rb\nc\r\nd", "<p>a</p><p>b</p><p>c</p><p>d</p>"],
    ["a word, a blank and ten hyphens", "Name ----------", `<p>Name ${LEADER}</p>`],
    ["hyphen-like characters with blanks between", "a \u2212 \u2010\t\u2011\u2012 b", `<p>a ${LEADER}b</p>`],
    ["two hyphens stay text", "a -- b", "<p>a -- b</p>"],
    ["three en dashes stay text", "a \u2013\u2013\u2013 b", "<p>a \u2013\u2013\u2013 b</p>"],
    ["markup in plain text is text", "<b>x</b>", "<p>&lt;b&gt;x&lt;/b&gt;</p>"],
  ])("%s", (_name, plain, expected) => {
    expect(sanitizePastedHtml("", plain)).toBe(expected);
  });

  it("reads the plain-text fixture line by line", () => {
    expect(sanitizePastedHtml("", fixture("plain-text.txt"))).toBe(
      `<p>Erste Zeile</p><p><br></p><p>Name ${LEADER}</p><p>Drei \u2013\u2013\u2013 Striche</p><p>Ende</p>`,
    );
  });
});

describe("sanitizePastedHtml with HTML", () => {
  it.each([
    ["paragraph attributes are dropped", '<p class="x" style="color:red" id="a">Text</p>', "<p>Text</p>"],
    ["a bold span becomes strong", '<p><span style="font-weight: bold">F</span></p>', "<p><strong>F</strong></p>"],
    ["font weight 700 is bold", '<p><span style="FONT-WEIGHT:700">F</span></p>', "<p><strong>F</strong></p>"],
    ["font weight 500 stays plain", '<p><span style="font-weight:500">F</span></p>', "<p>F</p>"],
    ["italic and oblique styles", '<p><span style="font-style : oblique">K</span></p>', "<p><em>K</em></p>"],
    ["underline before the next semicolon", '<p><span style="text-decoration: underline solid">U</span></p>', "<p><u>U</u></p>"],
    ["no underline after the semicolon", '<p><span style="text-decoration: none; x: underline">U</span></p>', "<p>U</p>"],
    ["all three nest as strong, em, u", '<p><span style="font-weight:bold;font-style:italic;text-decoration:underline">A</span></p>', "<p><strong><em><u>A</u></em></strong></p>"],
    ["Word's classes, exact case only", '<p><span class="MsoStrong">S</span><span class="MsoEmphasis">E</span><span class="msostrong">n</span></p>', "<p><strong>S</strong><em>E</em>n</p>"],
    ["headings lose their level and emphasis", "<h2>Titel</h2>", "<p>Titel</p>"],
    ["a heading with its own bold style keeps it", '<h1 style="font-weight:bold">Titel</h1>', "<p><strong>Titel</strong></p>"],
    ["a div with paragraphs stays a div", "<div><p>a</p><p>b</p></div>", "<div><p>a</p><p>b</p></div>"],
    ["a div with only text becomes a p", "<div>nur Text</div>", "<p>nur Text</p>"],
    ["an empty paragraph holds one br", "<p></p>", "<p><br></p>"],
    ["a paragraph of no-break spaces holds one br", "<p>&nbsp;&nbsp;\u200b</p>", "<p><br></p>"],
    ["white space between blocks is dropped", "<div>\n  <p>a</p>\n  <p>b</p>\n</div>", "<div><p>a</p><p>b</p></div>"],
    ["white space inside a paragraph collapses", "<p>a\n\t  b</p>", "<p>a b</p>"],
    ["lists keep their kind", "<ol><li>eins</li></ol><ul><li>zwei</li></ul>", "<ol><li>eins</li></ol><ul><li>zwei</li></ul>"],
    ["three en dashes stay text", "<p>\u2013\u2013\u2013</p>", "<p>\u2013\u2013\u2013</p>"],
    ["a row of hyphens becomes a leader", "<p>Ort ------ Datum</p>", `<p>Ort ${LEADER}Datum</p>`],
    ["an editor leader survives, its content does not", '<p>a<span data-tab-leader="dash" style="width:99px">xyz</span></p>', `<p>a${LEADER}</p>`],
    ["links keep their text only", '<p><a href="https://x.example/" onclick="alert(1)">Link</a></p>', "<p>Link</p>"],
    ["tables flow inline", "<table><tr><td>A</td><td>B</td></tr></table>", "AB"],
    ["paragraphs in cells stay paragraphs", "<table><tr><td><p>A</p></td><td><p>B</p></td></tr></table>", "<p>A</p><p>B</p>"],
    ["comments are dropped", "<p>a<!-- x -->b</p>", "<p>ab</p>"],
    ["line breaks are kept", "<p>a<br>b</p>", "<p>a<br>b</p>"],
  ])("%s", (_name, html, expected) => {
    expect(sanitizePastedHtml(html, "ignored")).toBe(expected);
  });

  it.each([
    "<script>alert(1)</script>",
    "<style>p{}</style>",
    '<img src="x" onerror="alert(1)">',
    '<iframe src="https://x.example/"></iframe>',
    "<object>o</object><embed>",
    "<input value='v'><button>Knopf</button>",
    "<svg><text>Grafik</text></svg>",
    "<math><mi>x</mi></math>",
    "<meta charset='utf-8'><link rel='stylesheet' href='x.css'>",
  ])("drops %s with its content", (html) => {
    expect(sanitizePastedHtml(`<p>vor${html}nach</p>`, "")).toBe("<p>vornach</p>");
  });

  it("keeps Word's tab span as a leader only under a dashed or hyphen tab stop", () => {
    const tab = "<span style='mso-tab-count:1'>     </span>";
    expect(sanitizePastedHtml(`<p style='tab-stops:right dashed 453.6pt'>Wien${tab}2026</p>`, "")).toBe(`<p>Wien${LEADER}2026</p>`);
    expect(sanitizePastedHtml(`<div style='TAB-STOPS: 10pt HYPHEN'><p>Wien${tab}2026</p></div>`, "")).toBe(`<div><p>Wien${LEADER}2026</p></div>`);
    expect(sanitizePastedHtml(`<p style='tab-stops:226.8pt'>Wien${tab}2026</p>`, "")).toBe("<p>Wien 2026</p>");
    expect(sanitizePastedHtml(`<p style='tab-stops:226.8pt; x:dashed'>Wien${tab}2026</p>`, "")).toBe("<p>Wien 2026</p>");
  });
});

describe("sanitizePastedHtml on a LibreOffice document", () => {
  const result = parse(sanitizePastedHtml(fixture("letter.html"), "Musterbank AG"));

  it("keeps no attribute, table, heading, style or head content", () => {
    expect(attributesOf(result)).toEqual([]);
    expect(result.querySelector("table, tr, td, col, h1, b, i, style, meta, title")).toBeNull();
    expect(result.textContent).not.toContain("@page");
  });

  it("keeps the paragraphs in order with their emphasis", () => {
    const paragraphs = Array.from(result.querySelectorAll("p")).map((p) => p.innerHTML.trim());
    expect(paragraphs).toEqual([
      "Musterbank AG",
      "Filiale Wien-Innere Stadt",
      "<br>",
      "Bestätigung",
      "Wir bestätigen, dass <strong>Frau Mag. Anna Huber</strong> am <em>14. März 2026</em> persönlich <u>vor uns</u> unterschrieben hat, und <em><strong>zwar eigenhändig</strong></em>.",
      `Ort, Datum ${LEADER}`,
      "Erstens",
      "Zweitens",
      "Konto",
      "AT12 3456",
      "\u2013\u2013\u2013",
    ]);
  });

  it("keeps the list as a list of items", () => {
    const items = Array.from(result.querySelectorAll("ul > li")).map((li) => li.textContent?.trim());
    expect(items).toEqual(["Erstens", "Zweitens"]);
  });
});

describe("sanitizePastedHtml on Word's clipboard HTML", () => {
  const result = parse(sanitizePastedHtml(fixture("word-clipboard.html"), "ignored"));
  const blocks = Array.from(result.querySelectorAll("p")).map((p) => p.innerHTML.replace(/\s+/g, " ").trim());

  it("keeps no attribute, conditional comment, style, image or link", () => {
    expect(attributesOf(result)).toEqual([]);
    expect(result.querySelector("img, a, table, style, o\\:p, span:not([data-tab-leader])")).toBeNull();
    expect(result.textContent).not.toMatch(/mso-|OfficeDocumentSettings|Font Definitions/);
  });

  it("reads Word's emphasis, tab leaders and empty paragraphs", () => {
    expect(blocks).toEqual([
      "Raiffeisenbank Musterort eGen",
      "Hauptplatz 1, 1010 Wien",
      "<br>",
      "<strong>Unterschriftsbestätigung</strong>",
      "Hiermit wird bestätigt, dass <strong>Herr Dr. Karl Gruber</strong>, geboren am <em>1. Jänner 1960</em>, die Urkunde <u>eigenhändig</u> unterfertigt hat. Gewicht 500",
      `Wien, am${LEADER}2026`,
      "Ohne Füllzeichen Ende",
      "·&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; Reisepass geprüft",
      "Kontonummer",
      "<em>AT61 1904</em>",
      "Link",
    ]);
  });
});
