import type { IncomingMessage } from 'node:http';
import { quoteIdent } from '../db';
import { HttpError } from '../http';
import type { Catalog, Relation } from './catalog';
import { badRequest, parseColumnList, parseCount, parseFilters, parseOrder, parseSelect } from './query';
import {
  columnOf,
  jsonArray,
  orderClause,
  Params,
  projection,
  readableColumns,
  relationOf,
  table,
  whereClause,
} from './sql';

/** One statement to run as the caller, and how to answer with its rows. */
export interface TableStatement {
  sql: string;
  params: unknown[];
  status: number;
  returnRows: boolean;
}

export interface Preferences {
  representation: boolean;
  mergeDuplicates: boolean;
  ignoreDuplicates: boolean;
}

export function preferences(req: IncomingMessage): Preferences {
  const prefer = String(req.headers.prefer ?? '');
  return {
    representation: /return=representation/.test(prefer),
    mergeDuplicates: /resolution=merge-duplicates/.test(prefer),
    ignoreDuplicates: /resolution=ignore-duplicates/.test(prefer),
  };
}

function limitClause(url: URL, params: Params): string {
  const limit = parseCount(url.searchParams.get('limit'), 'limit');
  const offset = parseCount(url.searchParams.get('offset'), 'offset');
  return `${limit === null ? '' : `limit ${params.add(limit)}`} ${offset === null ? '' : `offset ${params.add(offset)}`}`;
}

function returning(catalog: Catalog, role: string, relation: Relation, url: URL, source: string): string {
  const items = parseSelect(url.searchParams.get('select'));
  return jsonArray(`select ${projection(catalog, role, relation, '_r', items)} from ${source} _r`);
}

/**
 * RETURNING needs read rights on each column named, so it names the readable
 * ones; without a requested representation nothing is returned (and so no
 * read policy is consulted), as with PostgREST.
 */
function returningList(catalog: Catalog, role: string, relation: Relation, alias: string, prefs: Preferences): string {
  if (!prefs.representation) return '';
  const columns = readableColumns(catalog, role, relation);
  return 'returning ' + (columns.length ? columns.map((c) => `${alias}${quoteIdent(c)}`).join(', ') : `${alias}*`);
}

function finish(
  catalog: Catalog,
  role: string,
  relation: Relation,
  url: URL,
  write: string,
  prefs: Preferences,
): string {
  return `with _w as (${write}) ${prefs.representation ? returning(catalog, role, relation, url, '_w') : "select '[]' as body"}`;
}

export function readStatement(catalog: Catalog, role: string, name: string, url: URL): TableStatement {
  const relation = relationOf(catalog, name);
  const params = new Params();
  const items = parseSelect(url.searchParams.get('select'));
  const select = `select ${projection(catalog, role, relation, '_t0', items)} from ${table(name)} _t0
    ${whereClause(relation, '_t0', parseFilters(url.searchParams), params)}
    ${orderClause(relation, '_t0', parseOrder(url.searchParams.get('order')))} ${limitClause(url, params)}`;
  return { sql: jsonArray(select), params: params.values, status: 200, returnRows: true };
}

function rowsOf(body: unknown): Record<string, unknown>[] {
  const rows = Array.isArray(body) ? body : [body];
  if (!rows.length || rows.some((row) => row === null || typeof row !== 'object' || Array.isArray(row))) {
    throw badRequest('The body must be an object or a list of objects');
  }
  return rows as Record<string, unknown>[];
}

function insertColumns(relation: Relation, url: URL, rows: Record<string, unknown>[]): string[] {
  const listed = parseColumnList(url.searchParams.get('columns'));
  const columns = listed ?? [...new Set(rows.flatMap((row) => Object.keys(row)))];
  for (const column of columns) columnOf(relation, column);
  if (!columns.length) throw badRequest('Nothing to insert');
  return columns;
}

function conflictClause(relation: Relation, url: URL, prefs: Preferences, columns: string[]): string {
  if (!prefs.mergeDuplicates && !prefs.ignoreDuplicates) return '';
  const target = parseColumnList(url.searchParams.get('on_conflict')) ?? relation.primaryKey;
  for (const column of target) columnOf(relation, column);
  const targetSql = target.map(quoteIdent).join(', ');
  const updates = columns.filter((column) => !target.includes(column));
  if (prefs.ignoreDuplicates || !updates.length) return `on conflict (${targetSql}) do nothing`;
  return `on conflict (${targetSql}) do update set ${updates.map((c) => `${quoteIdent(c)} = excluded.${quoteIdent(c)}`).join(', ')}`;
}

export function insertStatement(
  catalog: Catalog,
  role: string,
  name: string,
  url: URL,
  body: unknown,
  prefs: Preferences,
): TableStatement {
  const relation = relationOf(catalog, name);
  const rows = rowsOf(body);
  const columns = insertColumns(relation, url, rows);
  const params = new Params();
  const list = columns.map(quoteIdent).join(', ');
  const insert = `insert into ${table(name)} (${list})
    select ${list} from json_populate_recordset(null::${table(name)}, ${params.add(JSON.stringify(rows))}::json)
    ${conflictClause(relation, url, prefs, columns)} ${returningList(catalog, role, relation, '', prefs)}`;
  return {
    sql: finish(catalog, role, relation, url, insert, prefs),
    params: params.values,
    status: 201,
    returnRows: prefs.representation,
  };
}

export function updateStatement(
  catalog: Catalog,
  role: string,
  name: string,
  url: URL,
  body: unknown,
  prefs: Preferences,
): TableStatement {
  const relation = relationOf(catalog, name);
  const [row] = rowsOf(body);
  if (Array.isArray(body)) throw badRequest('An update takes one object');
  const columns = Object.keys(row);
  for (const column of columns) columnOf(relation, column);
  if (!columns.length) throw badRequest('Nothing to update');
  const params = new Params();
  const source = `(select * from json_populate_record(null::${table(name)}, ${params.add(JSON.stringify(row))}::json)) _v`;
  const update = `update ${table(name)} _t0 set ${columns.map((c) => `${quoteIdent(c)} = _v.${quoteIdent(c)}`).join(', ')}
    from ${source} ${whereClause(relation, '_t0', parseFilters(url.searchParams), params)} ${returningList(catalog, role, relation, '_t0.', prefs)}`;
  return {
    sql: finish(catalog, role, relation, url, update, prefs),
    params: params.values,
    status: prefs.representation ? 200 : 204,
    returnRows: prefs.representation,
  };
}

export function deleteStatement(
  catalog: Catalog,
  role: string,
  name: string,
  url: URL,
  prefs: Preferences,
): TableStatement {
  const relation = relationOf(catalog, name);
  const params = new Params();
  const filters = parseFilters(url.searchParams);
  const remove = `delete from ${table(name)} _t0 ${whereClause(relation, '_t0', filters, params)} ${returningList(catalog, role, relation, '_t0.', prefs)}`;
  return {
    sql: finish(catalog, role, relation, url, remove, prefs),
    params: params.values,
    status: prefs.representation ? 200 : 204,
    returnRows: prefs.representation,
  };
}

export function singleObject(rows: unknown[]): unknown {
  if (rows.length !== 1) {
    throw new HttpError(406, {
      code: 'PGRST116',
      message: 'Cannot coerce the result to a single JSON object',
      details: `The result contains ${rows.length} rows`,
      hint: null,
    });
  }
  return rows[0];
}
