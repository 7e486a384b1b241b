import { HttpError } from '../http';

/** One item of a `select` list: a column, every column, or an embedded relation. */
export type SelectItem =
  | { kind: 'star' }
  | { kind: 'column'; name: string; alias: string }
  | { kind: 'embed'; relation: string; alias: string; items: SelectItem[] };

export interface Filter {
  column: string;
  negate: boolean;
  op: 'eq' | 'neq' | 'gt' | 'gte' | 'lt' | 'lte' | 'like' | 'ilike' | 'is' | 'in';
  value: string | string[];
}

export interface Order {
  column: string;
  descending: boolean;
  nulls: 'first' | 'last' | null;
}

const IDENT = /^[A-Za-z_][A-Za-z0-9_]*$/;
const RESERVED = new Set(['select', 'order', 'limit', 'offset', 'on_conflict', 'columns']);
const OPERATORS = new Set(['eq', 'neq', 'gt', 'gte', 'lt', 'lte', 'like', 'ilike', 'is', 'in']);

export function badRequest(message: string): HttpError {
  return new HttpError(400, { code: 'PGRST100', message, details: null, hint: null });
}

function identifier(name: string): string {
  const trimmed = name.trim();
  if (!IDENT.test(trimmed)) throw badRequest(`"${name}" is not a valid name`);
  return trimmed;
}

/** Splits at commas that are not inside parentheses or double quotes. */
function splitTopLevel(text: string): string[] {
  const parts: string[] = [];
  let depth = 0;
  let quoted = false;
  let current = '';
  for (const char of text) {
    if (char === '"') quoted = !quoted;
    else if (!quoted && char === '(') depth++;
    else if (!quoted && char === ')') depth--;
    if (char === ',' && depth === 0 && !quoted) {
      parts.push(current);
      current = '';
    } else current += char;
  }
  if (depth !== 0 || quoted) throw badRequest('Unbalanced select list');
  parts.push(current);
  return parts.map((part) => part.trim()).filter((part) => part !== '');
}

export function parseSelect(text: string | null): SelectItem[] {
  if (text === null || text.trim() === '') return [{ kind: 'star' }];
  return splitTopLevel(text.replace(/\s+/g, '')).map(parseSelectItem);
}

function parseSelectItem(item: string): SelectItem {
  if (item === '*') return { kind: 'star' };
  const open = item.indexOf('(');
  const head = open >= 0 ? item.slice(0, open) : item;
  const [aliasPart, namePart] = head.includes(':') ? head.split(':', 2) : [null, head];
  const name = identifier(namePart.split('!')[0]);
  const alias = aliasPart === null ? name : identifier(aliasPart);
  if (open < 0) return { kind: 'column', name, alias };
  if (!item.endsWith(')')) throw badRequest(`Malformed embedding "${item}"`);
  return { kind: 'embed', relation: name, alias, items: parseSelect(item.slice(open + 1, -1)) };
}

function parseList(text: string): string[] {
  if (!text.startsWith('(') || !text.endsWith(')')) throw badRequest('An "in" filter needs a list in parentheses');
  return splitTopLevel(text.slice(1, -1)).map((value) =>
    value.startsWith('"') && value.endsWith('"') ? value.slice(1, -1).replace(/\\(.)/g, '$1') : value,
  );
}

export function parseFilters(params: URLSearchParams): Filter[] {
  const filters: Filter[] = [];
  for (const [key, raw] of params) {
    if (RESERVED.has(key)) continue;
    const column = identifier(key);
    let rest = raw;
    let negate = false;
    if (rest.startsWith('not.')) {
      negate = true;
      rest = rest.slice(4);
    }
    const dot = rest.indexOf('.');
    const op = dot > 0 ? rest.slice(0, dot) : '';
    if (!OPERATORS.has(op)) throw badRequest(`Unknown filter "${raw}" on "${key}"`);
    const value = rest.slice(dot + 1);
    filters.push({ column, negate, op: op as Filter['op'], value: op === 'in' ? parseList(value) : value });
  }
  return filters;
}

export function parseOrder(text: string | null): Order[] {
  if (!text) return [];
  return text.split(',').map((term) => {
    const [column, ...modifiers] = term.split('.');
    const order: Order = { column: identifier(column), descending: false, nulls: null };
    for (const modifier of modifiers) {
      if (modifier === 'desc') order.descending = true;
      else if (modifier === 'asc') order.descending = false;
      else if (modifier === 'nullsfirst') order.nulls = 'first';
      else if (modifier === 'nullslast') order.nulls = 'last';
      else throw badRequest(`Unknown order modifier "${modifier}"`);
    }
    return order;
  });
}

export function parseCount(text: string | null, name: string): number | null {
  if (text === null) return null;
  if (!/^\d+$/.test(text)) throw badRequest(`"${name}" must be a whole number`);
  return Number(text);
}

export function parseColumnList(text: string | null): string[] | null {
  if (text === null) return null;
  return text.split(',').map((name) => identifier(name.replace(/^"|"$/g, '')));
}
