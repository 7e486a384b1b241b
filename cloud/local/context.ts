import type pg from 'pg';
import type { Catalog } from './rest/catalog';
import type { ServiceKeys } from './keys';
import type { AuthLimits } from './auth/limits';
import type { Outbox } from './auth/outbox';
import type { AuthSettings } from './auth/settings';

/** What every part of the local service shares for one run. */
export interface ServiceContext {
  pool: pg.Pool;
  catalog: Catalog;
  keys: ServiceKeys;
  /** The service's own base address, e.g. http://127.0.0.1:54321 */
  endpoint: string;
  outbox: Outbox;
  auth: AuthSettings;
  limits: AuthLimits;
  env: Record<string, string | undefined>;
}
