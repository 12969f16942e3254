// Stand-in until the merge page is built.
export function PdfMergePage() {
  return <main className="page" data-page="pdf-merge" />;
}
