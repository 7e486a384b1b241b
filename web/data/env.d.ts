/// <reference types="vite/client" />

// Build settings (vite's envPrefix is TAVREL_); each is absent in a build without it.
interface ImportMetaEnv {
  /** The cloud service's project endpoint. */
  readonly TAVREL_CLOUD_URL?: string;
  /** The cloud service's publishable client key (not a secret). */
  readonly TAVREL_CLOUD_KEY?: string;
  /** The product's public site origin, for links in mail and invites. */
  readonly TAVREL_SITE_ORIGIN?: string;
}
