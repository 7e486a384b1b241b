import { quoteIdent } from '../db';
import { HttpError } from '../http';
import type { Catalog, Relation } from './catalog';
import { badRequest, type Filter, type Order, type SelectItem } from './query';

/** Collects bound parameters while SQL text is assembled from catalogue names. */
export class Params {
  readonly values: unknown[] = [];
  add(value: unknown): string {
    this.values.push(value);
    return `$${this.values.length}`;
  }
}

export function relationOf(catalog: Catalog, name: string): Relation {
  const relation = catalog.relations.get(name);
  if (!relation) {
    throw new HttpError(404, {
      code: '42P01',
      message: `relation "public.${name}" does not exist`,
      details: null,
      hint: null,
    });
  }
  return relation;
}

export function columnOf(relation: Relation, column: string): string {
  const type = relation.columns.get(column);
  if (!type) {
    throw new HttpError(400, {
      code: '42703',
      message: `column ${relation.name}.${column} does not exist`,
      details: null,
      hint: null,
    });
  }
  return type;
}

export function table(name: string): string {
  return `public.${quoteIdent(name)}`;
}

const COMPARISONS: Record<string, string> = { eq: '=', neq: '<>', gt: '>', gte: '>=', lt: '<', lte: '<=' };
const IS_VALUES: Record<string, string> = { null: 'null', true: 'true', false: 'false', unknown: 'unknown' };

export function whereClause(relation: Relation, alias: string, filters: Filter[], params: Params): string {
  const terms = filters.map((filter) => {
    const type = columnOf(relation, filter.column);
    const column = `${alias}.${quoteIdent(filter.column)}`;
    let term: string;
    if (filter.op === 'is') {
      const value = IS_VALUES[String(filter.value).toLowerCase()];
      if (!value) throw badRequest(`"is" takes null, true, false or unknown`);
      term = `${column} is ${value}`;
    } else if (filter.op === 'in') {
      term = `${column} = any(${params.add(filter.value)}::${type}[])`;
    } else if (filter.op === 'like' || filter.op === 'ilike') {
      term = `${column}::text ${filter.op} ${params.add(String(filter.value).replace(/\*/g, '%'))}`;
    } else {
      term = `${column} ${COMPARISONS[filter.op]} ${params.add(filter.value)}::${type}`;
    }
    return filter.negate ? `not (${term})` : term;
  });
  return terms.length ? `where ${terms.join(' and ')}` : '';
}

export function orderClause(relation: Relation, alias: string, orders: Order[]): string {
  if (!orders.length) return '';
  return (
    'order by ' +
    orders
      .map((order) => {
        columnOf(relation, order.column);
        const nulls = order.nulls ? ` nulls ${order.nulls}` : '';
        return `${alias}.${quoteIdent(order.column)} ${order.descending ? 'desc' : 'asc'}${nulls}`;
      })
      .join(', ')
  );
}

let aliasCounter = 0;
function nextAlias(): string {
  aliasCounter = (aliasCounter + 1) % 1_000_000;
  return `_t${aliasCounter}`;
}

/** The columns `role` may read, for `*` and for RETURNING lists. */
export function readableColumns(catalog: Catalog, role: string, relation: Relation): string[] {
  return catalog.readable.get(role)?.get(relation.name) ?? [];
}

/** The select list over `alias` (rows of `relation`), with embedded related rows as JSON. */
export function projection(
  catalog: Catalog,
  role: string,
  relation: Relation,
  alias: string,
  items: SelectItem[],
): string {
  return items
    .map((item) => {
      if (item.kind === 'star') {
        const columns = readableColumns(catalog, role, relation);
        return columns.length ? columns.map((c) => `${alias}.${quoteIdent(c)}`).join(', ') : `${alias}.*`;
      }
      if (item.kind === 'column') {
        columnOf(relation, item.name);
        return `${alias}.${quoteIdent(item.name)} as ${quoteIdent(item.alias)}`;
      }
      return `${embedding(catalog, role, relation, alias, item)} as ${quoteIdent(item.alias)}`;
    })
    .join(', ');
}

function embedding(
  catalog: Catalog,
  role: string,
  parent: Relation,
  parentAlias: string,
  item: Extract<SelectItem, { kind: 'embed' }>,
): string {
  const child = relationOf(catalog, item.relation);
  const inner = nextAlias();
  const row = nextAlias();
  const toOne = catalog.foreignKeys.find((key) => key.from === parent.name && key.to === child.name);
  if (toOne) {
    return `(select row_to_json(${row}) from (select ${projection(catalog, role, child, inner, item.items)} from ${table(child.name)} ${inner}
      where ${inner}.${quoteIdent(toOne.refColumn)} = ${parentAlias}.${quoteIdent(toOne.column)}) ${row})`;
  }
  const toMany = catalog.foreignKeys.find((key) => key.from === child.name && key.to === parent.name);
  if (toMany) {
    return `(select coalesce(json_agg(${row}), '[]'::json) from (select ${projection(catalog, role, child, inner, item.items)} from ${table(child.name)} ${inner}
      where ${inner}.${quoteIdent(toMany.column)} = ${parentAlias}.${quoteIdent(toMany.refColumn)}) ${row})`;
  }
  throw new HttpError(400, {
    code: 'PGRST200',
    message: `Could not find a relationship between '${parent.name}' and '${child.name}' in the schema cache`,
    details: null,
    hint: null,
  });
}

/** Wraps a row source into one JSON array text. */
export function jsonArray(selectSql: string): string {
  return `select coalesce(json_agg(_out), '[]'::json)::text as body from (${selectSql}) _out`;
}
