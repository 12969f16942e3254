// The order of the merge list while a row is dragged, worked out from the
// pointer's height and the other rows' boxes.

export interface RowBox {
  path: string;
  top: number;
  height: number;
}

// rows: the list's rows in document order (the dragged row's placeholder may
// be among them and is left out). The dragged path goes before the first row
// whose midpoint lies below the pointer, else to the end.
export function reorderAtPointer(rows: readonly RowBox[], draggedPath: string, pointerY: number): string[] {
  const others = rows.filter((row) => row.path !== "" && row.path !== draggedPath);
  let index = others.findIndex((row) => pointerY < row.top + row.height / 2);
  if (index < 0) index = others.length;
  const order = others.map((row) => row.path);
  order.splice(index, 0, draggedPath);
  return order;
}

export function sameOrder(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((path, index) => path === b[index]);
}

// Keeps the PDFs (by their extension, in any letter case).
export function pdfPathsOf(paths: readonly string[]): string[] {
  return paths.filter((path) => path.toLowerCase().endsWith(".pdf"));
}

// The list with the new paths appended; paths already listed (exact text)
// are skipped.
export function appendNewPaths(list: readonly string[], paths: readonly string[]): string[] {
  const next = [...list];
  for (const path of paths) if (!next.includes(path)) next.push(path);
  return next;
}

export function countText(count: number): string {
  return `${count} PDF${count === 1 ? "" : "s"}`;
}
