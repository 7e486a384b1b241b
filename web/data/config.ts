/** The client's build settings. */
export interface ClientConfig {
  /** Cloud service endpoint, "" when the build has none. */
  cloudUrl: string;
  /** Publishable client key, "" when the build has none. */
  cloudKey: string;
  /** Public site origin without a trailing "/", "" when the build has none. */
  siteOrigin: string;
}

type BuildEnv = Partial<Record<'TAVREL_CLOUD_URL' | 'TAVREL_CLOUD_KEY' | 'TAVREL_SITE_ORIGIN', string>>;

export function readConfig(env: BuildEnv): ClientConfig {
  return {
    cloudUrl: (env.TAVREL_CLOUD_URL ?? '').trim(),
    cloudKey: (env.TAVREL_CLOUD_KEY ?? '').trim(),
    siteOrigin: (env.TAVREL_SITE_ORIGIN ?? '').trim().replace(/\/+$/, ''),
  };
}

export const CONFIG: ClientConfig = readConfig(import.meta.env);

/** Accounts exist only when the build carries both the endpoint and the key. */
export function accountsConfigured(config: ClientConfig = CONFIG): boolean {
  return config.cloudUrl !== '' && config.cloudKey !== '';
}
