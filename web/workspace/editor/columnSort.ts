import type { Editor } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import { TextSelection } from '@tiptap/pm/state';

export type SortDirection = 'asc' | 'desc';

const NUMERIC = /^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/;
const NUMERIC_NOISE = /[,\s%$€£]/g;
const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

/** The number a cell holds, once thousands separators, units and currency are dropped. */
export function numericValue(key: string): number | null {
  const stripped = key.replace(NUMERIC_NOISE, '');
  return NUMERIC.test(stripped) ? Number(stripped) : null;
}

/**
 * Orders two trimmed cell texts. Empty keys sort last in both directions;
 * two numbers compare by value, anything else by collation.
 */
export function compareSortKeys(a: string, b: string, direction: SortDirection): number {
  if (!a || !b) return (a ? 0 : 1) - (b ? 0 : 1);
  const x = numericValue(a);
  const y = numericValue(b);
  const order = x !== null && y !== null ? Math.sign(x - y) : collator.compare(a, b);
  return direction === 'asc' ? order : -order;
}

/** Sorts keys stably; exported for tests and reused by the table sort. */
export function sortKeys(keys: readonly string[], direction: SortDirection): string[] {
  return [...keys].sort((a, b) => compareSortKeys(a, b, direction));
}

function isHeaderRow(row: PmNode): boolean {
  let allHeaders = row.childCount > 0;
  row.forEach((cell) => {
    if (cell.type.name !== 'tableHeader') allHeaders = false;
  });
  return allHeaders;
}

function cellKey(row: PmNode, column: number): string {
  return column < row.childCount ? row.child(column).textContent.trim() : '';
}

/** The table's rows with header rows first in their order and the others sorted. */
export function sortedRows(table: PmNode, column: number, direction: SortDirection): PmNode[] {
  const headers: PmNode[] = [];
  const body: PmNode[] = [];
  table.forEach((row) => (isHeaderRow(row) ? headers : body).push(row));
  const sorted = body
    .map((row) => ({ row, key: cellKey(row, column) }))
    .sort((a, b) => compareSortKeys(a.key, b.key, direction))
    .map((entry) => entry.row);
  return [...headers, ...sorted];
}

interface TableContext {
  table: PmNode;
  tablePos: number;
  column: number;
}

function findTableContext(editor: Editor): TableContext | null {
  const { $from } = editor.state.selection;
  for (let depth = $from.depth; depth > 0; depth--) {
    if ($from.node(depth).type.name !== 'tableRow') continue;
    const tableDepth = depth - 1;
    return {
      table: $from.node(tableDepth),
      tablePos: $from.before(tableDepth),
      column: $from.index(depth),
    };
  }
  return null;
}

/** Sorts the cursor's table by the cursor's column, in one replacing step. */
export function sortTableColumn(editor: Editor, direction: SortDirection): boolean {
  const context = findTableContext(editor);
  if (!context) return false;
  const { table, tablePos, column } = context;
  const replacement = table.type.create(table.attrs, sortedRows(table, column, direction), table.marks);
  const tr = editor.state.tr.replaceWith(tablePos, tablePos + table.nodeSize, replacement);
  tr.setSelection(TextSelection.near(tr.doc.resolve(firstRowCellPos(replacement, tablePos, column))));
  editor.view.dispatch(tr.scrollIntoView());
  editor.view.focus();
  return true;
}

function firstRowCellPos(table: PmNode, tablePos: number, column: number): number {
  const firstRow = table.child(0);
  let pos = tablePos + 2; // inside the table, inside its first row
  const target = Math.min(column, firstRow.childCount - 1);
  for (let i = 0; i < target; i++) pos += firstRow.child(i).nodeSize;
  return pos + 1;
}
