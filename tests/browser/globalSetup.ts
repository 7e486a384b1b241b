import type { TestProject } from 'vitest/node';
import { startSite } from './harness';

declare module 'vitest' {
  export interface ProvidedContext {
    siteUrl: string;
  }
}

/** One build and one static server for the whole browser run. */
export default async function setup(project: TestProject) {
  const site = await startSite();
  project.provide('siteUrl', site.url);
  return () => site.close();
}
